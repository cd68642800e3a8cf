// The two operations that do not work record by record: the copy without conversion, and the
// conversion of a whole file as text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "convert/FileDigests.h"
#include "convert/FilePlan.h"
#include "convert/JobInterfaces.h"
#include "convert/files/AtomicWrite.h"

namespace konwpl {

// The whole-text conversion reads its file in blocks of this size.
inline constexpr std::size_t kTextBlockBytes = std::size_t{1} << 20;

// Copies `plan.source` to `plan.destination` byte for byte, replacing a file there, keeping the
// source's permissions and its time of last change, as the system's own copy does. Returns the
// number of bytes copied. A copy that fails is raised as FileError and leaves the destination as
// it was; a copy onto the source itself is refused earlier, by the batch driver. `digests`, when
// given, sees every byte read and written (for both operations).
std::uint64_t CopyWithoutConversion(const FilePlan& plan, DestinationLock& lock,
                                    BatchProgress& progress, FileDigests* digests = nullptr);

// Converts the Polish letters of the whole file, wherever they stand, and rewrites every line
// break (CR LF, a lone CR, a lone LF) as CR LF; a last line without a break gets one. Every
// other byte, 00 included, passes unchanged. Streams the file: memory does not grow with it.
// Returns the number of bytes written.
std::uint64_t ConvertWholeText(const FilePlan& plan, DestinationLock& lock, ConvertText& convert,
                               BatchProgress& progress, FileDigests* digests = nullptr);

}  // namespace konwpl
