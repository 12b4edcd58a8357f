scripts/unknown.txt
