select * from t where a = :a and b = ':no' -- :c
