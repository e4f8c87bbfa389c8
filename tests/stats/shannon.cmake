# Tests of Shannon's index and resampling.
