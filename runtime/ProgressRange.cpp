#include "runtime/ProgressRange.h"

#include "runtime/NumberText.h"
#include "runtime/TError.h"

namespace quorvin {

void CheckProgressRange(std::int32_t Min, std::int32_t Max) {
    if (Max < Min) {
        throw TError("Invalid progress bar range: maximum " + IntToStr(Max) + " is below minimum " +
                     IntToStr(Min));
    }
}

} // namespace quorvin
