/*
 * Builds a test window from an inline layout shaped like a device page and hands each custom tag
 * to the panel factory, so the real profile and recoil panels are created inside it and can be
 * found by control name. Grab lays the paint manager out at its initial size and paints it into an
 * image. LookProblems walks a panel's shown controls and reports those outside the panel and
 * non-wrapping labels whose text is wider than the room left inside their padding. UseSkin
 * registers panel classes and fonts once per process, then reloads the skin's resources in the
 * requested language on every call.
 */
#include "panel_host.h"

#include <QDir>
#include <QPainter>

#include "dui/font_folder.h"
#include "dui/label.h"
#include "dui/list.h"
#include "dui/resource_manager.h"
#include "dui_test_support.h"
#include "panels/panel_factory.h"

namespace zodez::test {
namespace {

// GetSkinFile returns this text itself as the skin; the DeviceProfileUI and ShootKeySetControlUI
// tags are resolved through CreateControl, and the last two tabs start hidden.
constexpr const char* kHostLayout = R"(<Window size="820,440">
  <Font id="0" name="Noto Sans" size="13" default="true"/>
  <Font id="1" name="Noto Sans" size="15" bold="true"/>
  <Font id="2" name="Noto Sans" size="11"/>
  <Default name="Option" value="textcolor=&quot;#FF8C96A4&quot; selectedtextcolor=&quot;#FFFFFFFF&quot; hottextcolor=&quot;#FFD8DEE6&quot; align=&quot;center&quot;"/>
  <VerticalLayout name="page" bkcolor="#FF1E2228" inset="16,12,16,12" childpadding="10">
    <HorizontalLayout height="36"><DeviceProfileUI/></HorizontalLayout>
    <HorizontalLayout height="30" childpadding="4" bkcolor="#FF171A1F">
      <Option name="deng_Op_tab" group="op" width="90" text="Lighting" selected="true"/>
      <Option name="key_Op_tab" group="op" width="90" text="Keys"/>
      <Option name="macro_Op_tab" group="op" width="90" text="Macros"/>
      <Option name="system_Op_tab" group="op" width="90" text="System"/>
      <Option name="cursor_Op_tab" group="op" width="90" text="Pointer"/>
      <Option name="6533_voice_Op_tab" group="op" width="90" text="Voice" visible="false"/>
      <Option name="magic_Op_tab" group="op" width="90" text="Magic" visible="false"/>
    </HorizontalLayout>
    <ShootKeySetControlUI/>
  </VerticalLayout>
</Window>)";

}  // namespace

CDuiString PanelHost::GetSkinFile() { return kHostLayout; }

CControlUI* PanelHost::CreateControl(const CDuiString& className) {
  // The window and its paint manager go along, so panels built for the layout's custom tags belong
  // to this host.
  return CreatePanelTree(className, this, &m_pm);
}

CDeviceProfileUI* PanelHost::Profile() {
  // Yields nullptr when no control has that name or when the control found is of another class.
  return dynamic_cast<CDeviceProfileUI*>(m_pm.FindControl("DeviceProfileItem"));
}

CShootControlUI* PanelHost::Shoot() {
  return dynamic_cast<CShootControlUI*>(m_pm.FindControl("ShootControlItem"));
}

QImage PanelHost::Grab() { return test::Grab(m_pm); }

QImage Grab(CPaintManagerUI& manager) {
  const SIZE size = manager.GetInitSize();
  // Layout runs first so the painted positions match the initial size; the black fill leaves any
  // unpainted area black.
  manager.Layout(size);
  QImage image(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  manager.Paint(painter, {0, 0, size.cx, size.cy});
  return image;
}

// Shared edges count as inside, so a rectangle equal to OUTER passes.
bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

QStringList LookProblems(CControlUI* panel) {
  QStringList problems;
  panel->Walk([&](CControlUI* c) {
    // A combo's entries are laid out in its drop-down, not in the panel.
    if (c == panel || !c->IsShownInTree() || dynamic_cast<IListItemUI*>(c)) return false;
    const RECT& rc = c->GetPos();
    if (!Inside(rc, panel->GetPos())) problems.append(c->GetName() + " lies outside its panel");
    // Wrapped texts take more lines instead of more width.
    auto* label = dynamic_cast<CLabelUI*>(c);
    if (label && !label->GetText().isEmpty() && !(label->GetTextStyle() & DT_WORDBREAK)) {
      const RECT& pad = label->GetTextPadding();
      // For example, a label 100 pixels wide with padding 4 and 4 leaves 92; a text measuring 93
      // is reported.
      if (label->MeasureTextWidth() > rc.Width() - pad.left - pad.right) {
        problems.append(QString("\"%1\" does not fit %2").arg(label->GetText(), c->GetName()));
      }
    }
    return false;
  });
  return problems;
}

void UseSkin(const QString& code) {
  App();
  // A static local is initialised once per process, so classes and fonts are registered on the
  // first call only, while the skin is reloaded on every call.
  static const bool once = [] {
    RegisterPanels();
    LoadFontFolder(QDir(ZODEZ_BINARY_DIR).filePath("bin/Font"));
    return true;
  }();
  (void)once;
  CPaintManagerUI::SetResourcePath(ZODEZ_SOURCE_DIR "/skin");
  CResourceManager& resources = CResourceManager::GetInstance();
  // Clearing first makes each call load the skin into an emptied resource manager before the
  // language is set.
  resources.Clear();
  resources.LoadResource();
  resources.SetLanguage(code);
}

}  // namespace zodez::test
