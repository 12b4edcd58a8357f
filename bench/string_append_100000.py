s = ''
for i in range(1, 100000 + 1):
    s = s + 'abc'
print(s)
