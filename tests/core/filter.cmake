# Tests of filtering and missing-data replacement.
