/*
 * Builds the test window for the macro editor. GetSkinFile returns an inline layout holding one
 * MacroSetControlUI, and CreateControl builds that tree through the macro panel factory. Panel
 * then finds the editor by its control name. The tests call UseMacroSkin before each host is
 * created.
 */
#include "macro_panel_host.h"

#include "dui/resource_manager.h"
#include "dui_test_support.h"
#include "macro/macro_panel_registration.h"

namespace zodez::test {
namespace {

constexpr const char* kHostLayout = R"(<Window size="700,560">
  <Font id="0" name="Noto Sans" size="13" default="true"/>
  <Font id="2" name="Noto Sans" size="18"/>
  <Font id="7" name="Noto Sans" size="14"/>
  <VerticalLayout bkcolor="#FF16191E" inset="8,8,8,8">
    <MacroSetControlUI/>
  </VerticalLayout>
</Window>)";

}  // namespace

CDuiString MacroPanelHost::GetSkinFile() { return kHostLayout; }

CControlUI* MacroPanelHost::CreateControl(const CDuiString& className) {
  return CreateMacroPanelTree(className, this, &m_pm);
}

CMacroControlUI* MacroPanelHost::Panel() {
  return dynamic_cast<CMacroControlUI*>(m_pm.FindControl("MacroControlItem"));
}

void UseMacroSkin() {
  App();
  // The static initializer runs RegisterMacroPanel only once per process, however many tests call
  // UseMacroSkin.
  static const bool once = [] {
    RegisterMacroPanel();
    return true;
  }();
  (void)once;
  CPaintManagerUI::SetResourcePath(ZODEZ_SOURCE_DIR "/skin");
  CResourceManager& resources = CResourceManager::GetInstance();
  // Clearing before loading gives each call a fresh resource set from the source skin folder, with
  // English selected last.
  resources.Clear();
  resources.LoadResource();
  resources.SetLanguage("en");
}

}  // namespace zodez::test
