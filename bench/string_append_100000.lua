local s = ''
for i = 1, 100000 do
  s = s .. 'abc'
end
print(s)
