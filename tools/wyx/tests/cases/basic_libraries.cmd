scripts/basic_libraries.bas
