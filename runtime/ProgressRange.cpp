/*
 * Throws when a range's maximum lies below its minimum, with a fixed English text and a translated
 * one for the command line; equal bounds, such as 5 and 5, pass.
 */
#include "runtime/ProgressRange.h"

#include "runtime/NumberText.h"
#include "runtime/TError.h"
#include "runtime/Translation.h"

namespace quorvin {

void CheckProgressRange(std::int32_t Min, std::int32_t Max) {
    if (Max < Min) {
        throw TError("Invalid progress bar range: maximum " + IntToStr(Max) + " is below minimum " +
                         IntToStr(Min),
                     FormatText(Tr("Invalid progress bar range: maximum {0} is below minimum {1}"),
                                {IntToStr(Max), IntToStr(Min)}));
    }
}

} // namespace quorvin
