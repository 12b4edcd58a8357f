CREATE TABLE Customers (Id INTEGER PRIMARY KEY, Name TEXT NOT NULL, City TEXT, Balance REAL);
INSERT INTO Customers (Id, Name, City, Balance) VALUES (1, 'Ayşe Yılmaz', 'İstanbul', 1250.5);
INSERT INTO Customers (Id, Name, City, Balance) VALUES (2, 'Mehmet Demir', 'Ankara', 0);
INSERT INTO Customers (Id, Name, City, Balance) VALUES (3, 'Jane Doe', 'London', 87.25);
