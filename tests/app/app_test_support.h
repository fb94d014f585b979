#pragma once
// Shared set-up of the application-shell tests: the real skin folder, its
// resource index and the English texts.

#include <QTimer>
#include <functional>
#include <memory>

#include "dui/dui_test_support.h"
#include "dui/resource_manager.h"
#include "dui/window.h"

namespace zodez::test {

inline void UseRealSkin() {
  App();
  CPaintManagerUI::SetResourcePath(ZODEZ_SOURCE_DIR "/skin");
  CResourceManager& resources = CResourceManager::GetInstance();
  resources.Clear();
  resources.LoadResource();
  resources.SetLanguage("en");
}

// The first open window of type T, or null.
template <typename T>
T* FindOpenWindow() {
  T* found = nullptr;
  CWindowWnd::ForEachWindow([&found](CWindowWnd* window) {
    if (!found) found = dynamic_cast<T*>(window);
  });
  return found;
}

// Runs ACT on the window of type T once the event loop (a modal one) runs.
// A window still open two seconds later is closed with CLOSE_VALUE, and the
// returned flag says so: a window that ignores the test fails instead of
// hanging it.
template <typename T>
std::shared_ptr<bool> WhenOpen(std::function<void(T&)> act, UINT closeValue = 0) {
  static int generation = 0;
  const int mine = ++generation;  // a later call disarms this guard
  auto timedOut = std::make_shared<bool>(false);
  QTimer::singleShot(0, [act] {
    if (T* window = FindOpenWindow<T>()) act(*window);
  });
  QTimer::singleShot(2000, [timedOut, closeValue, mine] {
    if (T* window = FindOpenWindow<T>(); window && mine == generation) {
      *timedOut = true;
      window->Close(closeValue);
    }
  });
  return timedOut;
}

}  // namespace zodez::test
