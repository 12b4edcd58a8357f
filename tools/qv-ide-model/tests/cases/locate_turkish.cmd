locate
Hata: satır 3, Sütun 9
