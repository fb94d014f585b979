// UI layer costs: building a layout of ~1500 controls, a full repaint of a
// 1350 x 810 window, and how often an idle shown window wakes up.

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "dui/dialog_builder.h"
#include "dui/dui_log.h"
#include "dui/paint_manager.h"
#include "dui/palette.h"
#include "dui/render_engine.h"
#include "dui/resource_manager.h"
#include "dui/window.h"

namespace {

using namespace zodez;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_dui";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    CPaintManagerUI::SetResourcePath(QString(ZODEZ_SKIN_DIR));
    CResourceManager::GetInstance().LoadResource();
    CResourceManager::GetInstance().SetLanguage("en");
    return a;
  }();
  return *app;
}

// 50 rows of 30 controls (labels, buttons, options, sliders, edits) plus
// their row layouts: 1551 controls.
QString BigLayout() {
  QString xml = "<Window size='1350,810'><Default name='Button' value=\"textcolor='#FFFFFFFF' hotbkcolor='#FF38404B'\"/>"
                "<VerticalLayout bkcolor='#FF1E2228' vscrollbar='true'>";
  for (int row = 0; row < 50; ++row) {
    xml += "<HorizontalLayout height='16' childpadding='2'>";
    for (int i = 0; i < 30; ++i) {
      const QString name = QString("c_%1_%2").arg(row).arg(i);
      switch (i % 5) {
        case 0:
          xml += QString("<Label name='%1' text='Label %1' textcolor='#FFD8DEE6' endellipsis='true'/>").arg(name);
          break;
        case 1:
          xml += QString("<Button name='%1' text='Go' bkcolor='#FF3A7BD5'/>").arg(name);
          break;
        case 2:
          xml += QString("<Option name='%1' group='g%2' text='o' selectedbkcolor='#FF3A7BD5'/>").arg(name).arg(row);
          break;
        case 3:
          xml += QString("<Slider name='%1' min='0' max='100' value='40' forecolor='#FF2FB4A0'/>").arg(name);
          break;
        default:
          xml += QString("<Edit name='%1' text='1600' numberonly='true' bordersize='1' bordercolor='#FF4A5360'/>").arg(name);
      }
    }
    xml += "</HorizontalLayout>";
  }
  return xml + "</VerticalLayout></Window>";
}

void BM_BuildLayout1500(benchmark::State& state) {
  App();
  const QString xml = BigLayout();
  int controls = 0;
  for (auto _ : state) {
    CPaintManagerUI manager;
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, nullptr, &manager);
    manager.AttachDialog(root);
    manager.Layout({1350, 810});
    controls = builder.ControlCount();
    benchmark::DoNotOptimize(root);
  }
  state.counters["controls"] = controls;
}
BENCHMARK(BM_BuildLayout1500)->Unit(benchmark::kMillisecond);

void BM_FullRepaint(benchmark::State& state) {
  App();
  const bool gallery = state.range(0) == 0;
  CPaintManagerUI manager;
  CDialogBuilder builder;
  manager.AttachDialog(builder.Create(gallery ? QString("gallery.xml") : BigLayout(), nullptr, &manager));
  manager.Layout({1350, 810});
  QImage image(1350, 810, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&image);
    manager.Paint(painter, {0, 0, 1350, 810});
  }
  state.SetLabel(gallery ? "gallery" : "1551 controls");
}
BENCHMARK(BM_FullRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of a lighting tick: a light image drawn tinted with a colour
// that changes every frame (so no frame is a cached copy of the last), into
// a 360 x 240 area.
void BM_TintedLightImage(benchmark::State& state) {
  App();
  CPaintManagerUI manager;
  QImage canvas(360, 240, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::black);
  DWORD value = 0x000000FF;
  bool drawn = true;
  for (auto _ : state) {
    value = (value * 1103515245u + 12345u) & 0x00FFFFFF;
    QPainter painter(&canvas);
    drawn = CRenderEngine::DrawImageTinted(painter, manager, {0, 0, 360, 240}, "images/panel.png", value, 200, 1) && drawn;
    painter.end();
    benchmark::DoNotOptimize(canvas.constBits());
  }
  if (!drawn) state.SkipWithError("the light image was not drawn");
}
BENCHMARK(BM_TintedLightImage)->Unit(benchmark::kMicrosecond);

class IdleWindow : public WindowImplBase {
 public:
  CDuiString GetSkinFile() override { return "gallery.xml"; }
  // Nothing animates: the gallery's busy indicator is stopped.
  void InitWindow() override {
    if (auto* busy = dynamic_cast<CBusyUI*>(m_pm.FindControl("gallery_busy"))) busy->Stop();
  }
};

// Wake-ups of the event loop of a shown window with nothing animating, over
// a measuring window of range(0) ms. Entering the nested loop and the timer
// that ends it are two wake-ups of their own (a bare QWidget measures the
// same); anything periodic grows with the window's length, so compare the
// 1 s and 5 s rows.
void BM_IdleWindowWakeups(benchmark::State& state) {
  App();
  IdleWindow window;
  window.Create(nullptr, "idle", UI_WNDSTYLE_FRAME, 0);
  window.ShowWindow(true);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  int wakeups = 0;
  auto* dispatcher = QAbstractEventDispatcher::instance();
  const auto connection = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&wakeups] { ++wakeups; });
  for (auto _ : state) {
    wakeups = 0;
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(state.range(0)), &loop, &QEventLoop::quit);
    loop.exec();
    state.counters["wakeups"] = wakeups;
    state.counters["timers"] = window.GetPaintManager().TimerCount();
  }
  QObject::disconnect(connection);
}
BENCHMARK(BM_IdleWindowWakeups)->Arg(1000)->Arg(5000)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
