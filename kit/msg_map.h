// Message and event maps for host windows: a table of the messages and events a window handles.
//
//   BEGIN_MSG_MAP_EX(CMainDlg)
//     MSG_WM_INITDIALOG(OnInitDialog)
//     MSG_WM_TIMER(OnTimer)
//     MESSAGE_HANDLER_EX(WM_UI_MANIFEST_RESULT, OnManifestResult)
//     CHAIN_MSG_MAP(SHostWnd)
//   END_MSG_MAP()
//
//   EVENT_MAP_BEGIN()
//     EVENT_NAME_COMMAND(L"btn_close", OnBtnClose)
//   EVENT_MAP_END()
//
// A handler may call SetMsgHandled(FALSE) to let the message go on to the kit.
#ifndef NIVORA_KIT_MSG_MAP_H
#define NIVORA_KIT_MSG_MAP_H

#define BEGIN_MSG_MAP_EX(theClass)                                                                    \
 public:                                                                                              \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,    \
                            DWORD dwMsgMapID = 0) override {                                          \
    BOOL savedHandled_ = IsMsgHandled();                                                              \
    BOOL ret_ = ProcessMsgMap_##theClass(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID);           \
    SetMsgHandled(savedHandled_);                                                                     \
    return ret_;                                                                                      \
  }                                                                                                   \
  BOOL ProcessMsgMap_##theClass(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult, \
                                DWORD dwMsgMapID) {                                                   \
    (void)hWnd;                                                                                       \
    (void)wParam;                                                                                     \
    (void)lParam;                                                                                     \
    (void)dwMsgMapID;

// LRESULT func(UINT uMsg, WPARAM wParam, LPARAM lParam)
#define MESSAGE_HANDLER_EX(msg, func)            \
  if (uMsg == (msg)) {                           \
    SetMsgHandled(TRUE);                         \
    lResult = func(uMsg, wParam, lParam);        \
    if (IsMsgHandled()) return TRUE;             \
  }

// LRESULT func(UINT uMsg, WPARAM wParam, LPARAM lParam) for first <= uMsg <= last
#define MESSAGE_RANGE_HANDLER_EX(first, last, func) \
  if (uMsg >= (first) && uMsg <= (last)) {          \
    SetMsgHandled(TRUE);                            \
    lResult = func(uMsg, wParam, lParam);           \
    if (IsMsgHandled()) return TRUE;                \
  }

// BOOL func(HWND hFocus, LPARAM lInitParam)
#define MSG_WM_INITDIALOG(func)                                       \
  if (uMsg == WM_INITDIALOG) {                                        \
    SetMsgHandled(TRUE);                                              \
    lResult = static_cast<LRESULT>(func(reinterpret_cast<HWND>(wParam), lParam)); \
    if (IsMsgHandled()) return TRUE;                                  \
  }

// int func(LPCREATESTRUCT cs)
#define MSG_WM_CREATE(func)                                                        \
  if (uMsg == WM_CREATE) {                                                         \
    SetMsgHandled(TRUE);                                                           \
    lResult = static_cast<LRESULT>(func(reinterpret_cast<LPCREATESTRUCT>(lParam))); \
    if (IsMsgHandled()) return TRUE;                                               \
  }

// void func(UINT_PTR timerId)
#define MSG_WM_TIMER(func)                        \
  if (uMsg == WM_TIMER) {                         \
    SetMsgHandled(TRUE);                          \
    func(static_cast<UINT_PTR>(wParam));          \
    lResult = 0;                                  \
    if (IsMsgHandled()) return TRUE;              \
  }

// void func()
#define MSG_WM_CLOSE(func)           \
  if (uMsg == WM_CLOSE) {            \
    SetMsgHandled(TRUE);             \
    func();                          \
    lResult = 0;                     \
    if (IsMsgHandled()) return TRUE; \
  }

// void func()
#define MSG_WM_DESTROY(func)         \
  if (uMsg == WM_DESTROY) {          \
    SetMsgHandled(TRUE);             \
    func();                          \
    lResult = 0;                     \
    if (IsMsgHandled()) return TRUE; \
  }

#define CHAIN_MSG_MAP(theChainClass)                                                            \
  if (theChainClass::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, dwMsgMapID)) \
    return TRUE;

// Kit events reach the event map directly; kept so maps read like the usual ones.
#define REFLECT_NOTIFICATIONS_EX()

#define END_MSG_MAP() \
  return FALSE;       \
  }

#define EVENT_MAP_BEGIN()                                     \
 public:                                                      \
  bool _HandleEvent(SOUI::EventArgs* pEvt) override {         \
    const int evtId_ = pEvt->GetID();                         \
    (void)evtId_;

// void func() for a command event from the element named name.
#define EVENT_NAME_COMMAND(name, func)                                         \
  if (evtId_ == SOUI::EventCmd::EventID && pEvt->nameFrom == (name)) {        \
    pEvt->handled++;                                                           \
    func();                                                                    \
    return true;                                                               \
  }

// void func() for a command event from the element with the ID.
#define EVENT_ID_COMMAND(id, func)                                       \
  if (evtId_ == SOUI::EventCmd::EventID && pEvt->idFrom == (id)) {      \
    pEvt->handled++;                                                     \
    func();                                                              \
    return true;                                                         \
  }

// void func(SOUI::EventArgs*) for event eventId from the element named name.
#define EVENT_NAME_HANDLER(name, eventId, func)               \
  if (evtId_ == (eventId) && pEvt->nameFrom == (name)) {      \
    pEvt->handled++;                                          \
    func(pEvt);                                               \
    return true;                                              \
  }

#define CHAIN_EVENT_MAP(theChainClass) \
  if (theChainClass::_HandleEvent(pEvt)) return true;

#define EVENT_MAP_END() \
  return false;         \
  }

#endif
