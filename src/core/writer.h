// The data matrix writer: the data set as a data block in the program's own input format, laid
// out by the file parameters, so that the reader loads it back with the same parameters.
#pragma once

#include <ostream>
#include <string>

#include "core/dataset.h"
#include "core/reader.h"
#include "util/reporter.h"

namespace velk {

// Writes the header line (when the column dimension has names), one line per row and the
// end-of-data line, every line ending in CR LF. Without a data set only the header line, empty,
// when one is due, and the end-of-data line are written. A cell code other than 0, 1 or 9 stops
// the writing with its "Data Error" message; the result is then false. Stream errors are left in
// the stream's state for the caller. A label the reader would not give back as it stands (one
// holding the end-of-data or a remark symbol, a blank, or none at all) is refused before anything
// is written: its message names the label and the symbol, and the result is false.
bool WriteDataFile(std::ostream& out, const DataSet& data, const FileFormat& format,
                   Reporter& reporter);

}  // namespace velk
