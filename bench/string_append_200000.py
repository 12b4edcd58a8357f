s = ''
for i in range(1, 200000 + 1):
    s = s + 'abc'
print(s)
