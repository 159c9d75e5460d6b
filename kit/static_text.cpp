/*
 * Sizes a static text exactly as the base window does.
 */
#include "kit/controls.h"

namespace SOUI {

CSize SStatic::GetDesiredSize(int widthLimit) { return SWindow::GetDesiredSize(widthLimit); }

}  // namespace SOUI
