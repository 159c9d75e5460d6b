// Everything of the window kit, for code that builds windows on it.
#ifndef NIVORA_KIT_SOUISTD_H
#define NIVORA_KIT_SOUISTD_H

#include "kit/application.h"
#include "kit/controls.h"
#include "kit/events.h"
#include "kit/host_dialog.h"
#include "kit/host_wnd.h"
#include "kit/list_view.h"
#include "kit/render_gdi.h"
#include "kit/res_provider.h"
#include "kit/skin.h"
#include "kit/swindow.h"
#include "kit/tab_ctrl.h"

#endif
