namespace value_change_test {}
