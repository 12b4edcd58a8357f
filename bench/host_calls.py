class Counter:
    def __init__(self):
        self.Value = 0

    def Add(self, n):
        self.Value += n
        return self.Value


counter = Counter()
for i in range(1, 1000001):
    counter.Add(1)
print(counter.Value)
