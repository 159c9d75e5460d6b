/*
 * Fills a factory manager with the kit's window and skin classes, so they can be created by class
 * name. The manager stores clones, so each temporary factory may die with its statement. With
 * replace left false, an earlier registration of the same key stays.
 */
#include "kit/application.h"
#include "kit/controls.h"
#include "kit/list_view.h"
#include "kit/tab_ctrl.h"

namespace SOUI {

void SObjectDefaultRegister::RegisterWindows(SObjectFactoryMgr& mgr) const {
  mgr.RegisterFactory(TplSObjectFactory<SWindow>());
  mgr.RegisterFactory(TplSObjectFactory<SCaption>());
  mgr.RegisterFactory(TplSObjectFactory<SImageWnd>());
  mgr.RegisterFactory(TplSObjectFactory<SIconWnd>());
  mgr.RegisterFactory(TplSObjectFactory<SStatic>());
  mgr.RegisterFactory(TplSObjectFactory<SButton>());
  mgr.RegisterFactory(TplSObjectFactory<SImageButton>());
  mgr.RegisterFactory(TplSObjectFactory<SCheckBox>());
  mgr.RegisterFactory(TplSObjectFactory<SEdit>());
  mgr.RegisterFactory(TplSObjectFactory<SLink>());
  mgr.RegisterFactory(TplSObjectFactory<STabCtrl>());
  mgr.RegisterFactory(TplSObjectFactory<STabPage>());
  // SItemPanel is not registered: its constructor needs an owner and a view type, while
  // TplSObjectFactory calls new T without arguments.
  mgr.RegisterFactory(TplSObjectFactory<SListView>());
  mgr.RegisterFactory(TplSObjectFactory<SAnimateImgWnd>());
  mgr.RegisterFactory(TplSObjectFactory<SProgress>());
}

void SObjectDefaultRegister::RegisterSkins(SObjectFactoryMgr& mgr) const {
  mgr.RegisterFactory(TplSObjectFactory<SSkinImgList>());
  mgr.RegisterFactory(TplSObjectFactory<SSkinImgFrame>());
  mgr.RegisterFactory(TplSObjectFactory<SSkinScrollbar>());
}

}  // namespace SOUI
