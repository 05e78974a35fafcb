// placeholder until the tambo library has sources
