// placeholder until the formpad library has sources
