# Tests of matrix, frequency and missing-data statistics.
