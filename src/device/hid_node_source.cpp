/*
 * Holds the process-wide node source behind a mutex and supplies the default single-node lookup
 * for sources without a cheaper one.
 */
#include "device/hid_node_source.h"

#include <mutex>

#include "device/hidraw_node_source.h"

namespace zodez {

namespace {

std::mutex& SourceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<IHidNodeSource>& CurrentSource() {
  static std::shared_ptr<IHidNodeSource> source;
  return source;
}

}  // namespace

// Enumerates every node and moves out the match; a failed enumeration and an unknown ID both give
// false.
bool IHidNodeSource::DescribeNode(const std::string& nodeId, HidNodeInfo& info) {
  std::vector<HidNodeInfo> nodes;
  if (!ListNodes(nodes)) return false;
  for (HidNodeInfo& node : nodes) {
    if (node.nodeId == nodeId) {
      info = std::move(node);
      return true;
    }
  }
  return false;
}

void SetHidNodeSource(std::shared_ptr<IHidNodeSource> source) {
  std::lock_guard<std::mutex> lock(SourceMutex());
  CurrentSource() = std::move(source);
}

std::shared_ptr<IHidNodeSource> GetHidNodeSource() {
  std::lock_guard<std::mutex> lock(SourceMutex());
  // With nothing installed, the hidraw source is created on first use and kept, so later callers
  // share it.
  if (!CurrentSource()) CurrentSource() = CreateHidrawNodeSource();
  return CurrentSource();
}

}  // namespace zodez
