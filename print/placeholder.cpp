// placeholder until the print library has sources
