/*
 * Lists HID interfaces from the node source, opens one top-level collection of a node and moves
 * whole reports through its device node. Enumeration and open share a descriptor-parse cache, and
 * open rebuilds the interface path from the node's current facts to reject stale paths. An open
 * publishes an HidOpenNode in record.openNode under ioMutex. Each read or write takes a reference
 * through BeginOperation and sets its pending flag, then polls the node descriptor, the node's
 * close eventfd and the record's abort eventfd together. Close detaches the node, marks it
 * aborted, signals its close event and waits, for a bounded time, for both pending flags to clear
 * before it frees the record's buffers.
 */
#include "device/hid_transport.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cwctype>
#include <map>

namespace zodez {

// The opened node of a record. Reads and writes in flight hold a reference,
// so the descriptor stays valid until the last of them has left.
struct HidOpenNode {
  int fd = -1;                 // -1 for an open without access rights
  int closeEvent = -1;         // eventfd signalled once, when the record closes
  std::atomic<bool> aborted{false};
  bool canRead = false;
  bool canWrite = false;
  std::shared_ptr<const HidCollection> collection;
  std::vector<uint8_t> readBuffer;  // one read at a time per record (readPending)

  HidOpenNode() = default;
  HidOpenNode(const HidOpenNode&) = delete;
  HidOpenNode& operator=(const HidOpenNode&) = delete;
  // Runs when the last shared_ptr goes, that is, after Close has dropped record.openNode and every
  // read or write in flight has released its own copy.
  ~HidOpenNode() {
    if (fd >= 0) ::close(fd);
    if (closeEvent >= 0) ::close(closeEvent);
  }
};

namespace {

// Upper bound on Close's wait for pending reads and writes; the record's buffers are freed after
// it even if one is still inside.
constexpr auto kCloseWaitLimit = std::chrono::milliseconds(2000);

// Converts each char to one wchar_t with no UTF-8 decoding; Narrow keeps the low 8 bits of each
// wchar_t, so ASCII paths round-trip unchanged.
std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) {
  std::string out;
  out.reserve(text.size());
  for (wchar_t c : text) out.push_back(static_cast<char>(static_cast<unsigned char>(c)));
  return out;
}

// Case-insensitive search of an ASCII marker.
size_t FindMarker(const std::wstring& path, const wchar_t* marker) {
  // Lowercases a copy so the lowercase markers the callers pass match "VID_", "Vid_" and so on;
  // only the first occurrence counts.
  std::wstring lower(path.size(), L'\0');
  std::transform(path.begin(), path.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  return lower.find(marker);
}

// The hexadecimal number after a four-character marker; 0 when absent.
uint16_t ParseHexAfter(const std::wstring& path, const wchar_t* marker) {
  size_t at = FindMarker(path, marker);
  if (at == std::wstring::npos) return 0;
  // Skips the marker; every caller passes a four-character marker. Example: "...&mi_01&col04" with
  // "&col" yields 4. Digits accumulate in 32 bits and only the low 16 bits are returned.
  size_t i = at + 4;
  while (i < path.size() && std::iswspace(path[i])) ++i;
  uint32_t value = 0;
  for (; i < path.size() && std::iswxdigit(path[i]); ++i) {
    wchar_t c = path[i];
    uint32_t digit = std::iswdigit(c) ? uint32_t(c - L'0') : uint32_t(std::towlower(c) - L'a' + 10);
    value = (value << 4) | digit;
  }
  return static_cast<uint16_t>(value);
}

// Descriptors rarely change, and discovery enumerates often: keep recent parses.
std::shared_ptr<const HidDescriptorParse> ParseCached(const std::vector<uint8_t>& descriptor) {
  // Process-wide and guarded by the mutex. It is keyed by the full descriptor bytes and also holds
  // failed parses. At 64 entries it is emptied at once, and parses callers still hold stay alive
  // through their shared_ptrs.
  static std::mutex mutex;
  static std::map<std::vector<uint8_t>, std::shared_ptr<const HidDescriptorParse>> cache;
  constexpr size_t kCacheLimit = 64;
  std::lock_guard<std::mutex> lock(mutex);
  auto found = cache.find(descriptor);
  if (found != cache.end()) return found->second;
  if (cache.size() >= kCacheLimit) cache.clear();
  auto parse = std::make_shared<const HidDescriptorParse>(ParseHidReportDescriptor(descriptor));
  cache.emplace(descriptor, parse);
  return parse;
}

// Maps the errno carried in OpenNode's error_code onto the reasons the caller can report; anything
// unlisted becomes Other.
HidOpenError ErrorFromErrno(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return HidOpenError::PermissionDenied;
    case ENOENT:
    case ENODEV:
    case ENXIO: return HidOpenError::NotFound;
    default: return HidOpenError::Other;
  }
}

HidAccess AccessOf(bool forRead, bool forWrite) {
  if (forRead && forWrite) return HidAccess::ReadWrite;
  if (forRead) return HidAccess::Read;
  if (forWrite) return HidAccess::Write;
  return HidAccess::None;
}

HidCapabilities CapabilitiesOf(const HidCollection& collection) {
  HidCapabilities caps;
  caps.usagePage = collection.usagePage;
  caps.usage = collection.usage;
  caps.inputReportLength = collection.inputReportLength;
  caps.outputReportLength = collection.outputReportLength;
  caps.featureReportLength = collection.featureReportLength;
  // Caps counts at 0xFFFF so a huge descriptor saturates instead of wrapping the 16-bit fields.
  auto count = [](size_t n) { return static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)); };
  caps.numberInputButtonCaps = count(collection.CountButtonCaps(HidReportType::Input));
  caps.numberInputValueCaps = count(collection.CountValueCaps(HidReportType::Input));
  caps.numberOutputButtonCaps = count(collection.CountButtonCaps(HidReportType::Output));
  caps.numberOutputValueCaps = count(collection.CountValueCaps(HidReportType::Output));
  caps.numberFeatureButtonCaps = count(collection.CountButtonCaps(HidReportType::Feature));
  caps.numberFeatureValueCaps = count(collection.CountValueCaps(HidReportType::Feature));
  return caps;
}

// Used to compare a caller's path with a rebuilt one, so uppercase hex digits or markers in the
// caller's path still match the lowercase ones MakeHidInterfacePath writes.
bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
           return std::towlower(x) == std::towlower(y);
         });
}

// Milliseconds left before `deadline`, rounded up; -1 without a limit.
int RemainingMs(bool unlimited, std::chrono::steady_clock::time_point deadline) {
  // -1 is poll's "no limit". Rounding up keeps a wait from ending before the deadline (1.2 ms left
  // gives 2). A passed deadline gives 0, so poll only checks once, and the value is clamped to int
  // range.
  if (unlimited) return -1;
  auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<long long>(ms, 0x7FFFFFFF));
}

void DrainEvent(int fd) {
  uint64_t count = 0;
  // Retries only on EINTR; reading resets the eventfd counter, and on a counter of 0 the
  // nonblocking read fails with EAGAIN and the loop ends.
  while (::read(fd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

enum class Wait { Ready, Aborted, TimedOut, Failed };

// Waits until the node is ready for `events`, the record is closed, its
// abort event fires, or the time runs out.
Wait WaitForNode(const HidOpenNode& node, int abortEvent, short events, bool unlimited,
                 std::chrono::steady_clock::time_point deadline, short& revents) {
  for (;;) {
    // poll ignores entries whose descriptor is negative, so a node without an fd or a record whose
    // abort eventfd failed simply leaves that entry out of the wait.
    pollfd fds[3] = {{node.fd, events, 0}, {node.closeEvent, POLLIN, 0}, {abortEvent, POLLIN, 0}};
    int ready = ::poll(fds, 3, RemainingMs(unlimited, deadline));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return Wait::Failed;
    }
    // Checked before the timeout and before the node's own readiness, so a Close wins even when
    // data is waiting. The close event is never drained, so every later wait on this node also
    // ends at once.
    if (node.aborted.load() || fds[1].revents != 0) return Wait::Aborted;
    if (fds[2].revents & POLLIN) {
      DrainEvent(abortEvent);  // the abort event resets once it has ended a wait
      return Wait::Aborted;
    }
    // Only reached when neither the close nor the abort event fired.
    if (ready == 0) return Wait::TimedOut;
    revents = fds[0].revents;
    return Wait::Ready;
  }
}

// Reads input reports until one of the collection's own arrives; its length
// (report-ID byte included) or -1. Reports of unnumbered descriptors get a 0
// report-ID byte in front, as numbered ones carry theirs.
long ReadOwnReport(HidOpenNode& node, int abortEvent, int timeoutMs) {
  const bool unlimited = timeoutMs < 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
  const bool numbered = node.collection->usesReportIds;
  // For unnumbered descriptors the read lands one byte in, leaving byte 0 for the synthetic 0
  // report ID. The buffer has kHidMaxReportBytes + 1 bytes (see OpenHidDevice). Example: an 8-byte
  // report gives a length of 9.
  uint8_t* target = node.readBuffer.data() + (numbered ? 0 : 1);
  const size_t capacity = node.readBuffer.size() - (numbered ? 0 : 1);
  for (;;) {
    short revents = 0;
    if (WaitForNode(node, abortEvent, POLLIN, unlimited, deadline, revents) != Wait::Ready) return -1;
    // Readiness without POLLIN means POLLERR or POLLHUP.
    if (!(revents & POLLIN)) return -1;  // error or hang-up: the node is gone
    ssize_t got = ::read(node.fd, target, capacity);
    // A spurious wakeup or signal loops back to the wait, which still honours the original
    // deadline.
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return -1;
    long length = got + (numbered ? 0 : 1);
    if (!numbered) node.readBuffer[0] = 0;
    // Reports of the node's other collections are dropped and the loop waits again, within the
    // same deadline.
    if (node.collection->OwnsReport(HidReportType::Input, node.readBuffer[0])) return length;
  }
}

// Takes the record's open node for one operation and marks it pending.
std::shared_ptr<HidOpenNode> BeginOperation(HidDeviceRecord& record, std::atomic<bool> HidDeviceRecord::*pending) {
  // Null when the record is closed or the same kind of operation is already running: at most one
  // read and one write run per record at a time.
  std::lock_guard<std::mutex> lock(record.ioMutex);
  if (!record.openNode || (record.*pending).load()) return nullptr;
  (record.*pending).store(true);
  return record.openNode;
}

// The flag is cleared under ioMutex so Close's predicate wait cannot miss it; the notify follows
// the unlock.
void EndOperation(HidDeviceRecord& record, std::atomic<bool> HidDeviceRecord::*pending) {
  {
    std::lock_guard<std::mutex> lock(record.ioMutex);
    (record.*pending).store(false);
  }
  record.ioLeft.notify_all();
}

bool WriteReport(HidDeviceRecord& record, const uint8_t* buffer, uint32_t length, int timeoutMs,
                 uint32_t* bytesWritten, bool anyReportId) {
  if (bytesWritten) *bytesWritten = 0;
  if (buffer == nullptr || length == 0 || length > kHidMaxReportBytes) return false;
  std::shared_ptr<HidOpenNode> node = BeginOperation(record, &HidDeviceRecord::writePending);
  if (!node) return false;
  bool ok = false;
  const HidCollection& collection = *node->collection;
  // Raw writes accept any first byte. Otherwise it must be an output report ID of this collection,
  // or 0 when the descriptor uses no report IDs. The buffer is written as given, ID byte included.
  bool idAllowed = anyReportId || collection.OwnsReport(HidReportType::Output, buffer[0]) ||
                   (!collection.usesReportIds && buffer[0] == 0);
  // canWrite is false for opens without write access, so those fail here without waiting.
  if (node->canWrite && idAllowed) {
    const bool unlimited = timeoutMs < 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(unlimited ? 0 : timeoutMs);
    for (;;) {
      short revents = 0;
      if (WaitForNode(*node, record.abortEvent, POLLOUT, unlimited, deadline, revents) != Wait::Ready) break;
      if (!(revents & POLLOUT)) break;
      ssize_t sent = ::write(node->fd, buffer, length);
      if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (sent > 0 && bytesWritten) *bytesWritten = static_cast<uint32_t>(sent);
      // A short write still reports its byte count but returns false.
      ok = sent == static_cast<ssize_t>(length);
      break;
    }
  }
  // Reached on every path once BeginOperation succeeded, so the pending flag never stays set.
  EndOperation(record, &HidDeviceRecord::writePending);
  return ok;
}

// Gives the memory back, not just the size: a late write into a closed
// record's buffer must be a use after free that the sanitizers report.
template <typename T>
void Release(std::vector<T>& buffer) {
  std::vector<T>().swap(buffer);
}

// Resets what OpenHidDevice fills in. devicePath, the open-request flags and lastOpenError are
// kept for the caller to inspect.
void FreeOpenState(HidDeviceRecord& record) {
  record.handle = -1;
  record.parsedDescriptor.reset();
  record.capabilities = HidCapabilities{};
  record.attributes = HidAttributes{};
  Release(record.inputReportBuffer);
  Release(record.inputData);
  Release(record.outputReportBuffer);
  Release(record.outputData);
  Release(record.featureReportBuffer);
  Release(record.featureData);
  record.interfaceNumber = 0;
  record.collectionNumber = 0;
}

}  // namespace

// Created once per record and nonblocking. If eventfd fails it stays -1 and waits simply cannot be
// aborted through it.
HidDeviceRecord::HidDeviceRecord() { abortEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

HidDeviceRecord::~HidDeviceRecord() {
  // Closing first lets pending operations leave before the abort eventfd they poll is closed.
  CloseHidDevice(*this);
  FreeHidInterfaceList(*this);
  if (abortEvent >= 0) ::close(abortEvent);
}

std::wstring MakeHidInterfacePath(const HidNodeInfo& node, uint32_t collectionNumber) {
  char markers[64];
  // Lowercase four-digit hex, for example vendor 0x320F and product 0x221F give
  // "#vid_320f&pid_221f". The interface number is masked to 8 bits and left out when negative. The
  // collection number is masked to 16 bits and left out when 0.
  int used = std::snprintf(markers, sizeof markers, "#vid_%04x&pid_%04x", node.vendorId, node.productId);
  if (node.interfaceNumber >= 0) {
    used += std::snprintf(markers + used, sizeof markers - used, "&mi_%02x", node.interfaceNumber & 0xFF);
  }
  if (collectionNumber > 0) {
    std::snprintf(markers + used, sizeof markers - used, "&col%02x", collectionNumber & 0xFFFF);
  }
  return Widen(node.nodeId + markers);
}

std::string HidNodeIdFromPath(const std::wstring& path) {
  // Splits at the last '#'; a path without one is taken whole as the node id.
  size_t hash = path.rfind(L'#');
  return Narrow(hash == std::wstring::npos ? path : path.substr(0, hash));
}

bool ListHidInterfaces(std::vector<HidInterfaceInfo>& interfaces) {
  interfaces.clear();
  std::shared_ptr<IHidNodeSource> source = GetHidNodeSource();
  std::vector<HidNodeInfo> nodes;
  if (!source || !source->ListNodes(nodes)) return false;
  for (const HidNodeInfo& node : nodes) {
    std::shared_ptr<const HidDescriptorParse> parse = ParseCached(node.reportDescriptor);
    if (!parse->ok()) {
      // A node whose descriptor fails is still listed, once, with collection number 0, a null
      // collection and the parse error.
      HidInterfaceInfo info{MakeHidInterfacePath(node, 0), node, 0, nullptr, parse->error};
      interfaces.push_back(std::move(info));
      continue;
    }
    const size_t count = parse->collections.size();
    for (size_t i = 0; i < count; ++i) {
      // Numbers collections from 1 only when the node has more than one, so single-collection
      // paths carry no "&col".
      uint32_t number = count > 1 ? static_cast<uint32_t>(i + 1) : 0;
      // The collection shares the cached parse's lifetime.
      std::shared_ptr<const HidCollection> collection(parse, &parse->collections[i]);
      interfaces.push_back(HidInterfaceInfo{MakeHidInterfacePath(node, number), node, number, collection, {}});
    }
  }
  return true;
}

bool EnumerateHidInterfaces(HidDeviceRecord& record) {
  FreeHidInterfaceList(record);
  std::vector<HidInterfaceInfo> interfaces;
  if (!ListHidInterfaces(interfaces)) return false;
  // Only the paths are kept; pathCount fixes how many NextHidInterfacePath hands out.
  for (HidInterfaceInfo& info : interfaces) record.pathList.push_back(std::move(info.path));
  record.pathCount = static_cast<uint32_t>(record.pathList.size());
  return true;
}

const wchar_t* NextHidInterfacePath(HidDeviceRecord& record) {
  // Each call advances the cursor. The returned pointer stays valid until the list is freed or
  // enumerated again.
  if (record.pathCursor >= record.pathCount || record.pathCursor >= record.pathList.size()) return nullptr;
  return record.pathList[record.pathCursor++].c_str();
}

void FreeHidInterfaceList(HidDeviceRecord& record) {
  record.pathList.clear();
  record.pathCount = 0;
  record.pathCursor = 0;
}

uint16_t ParseVendorId(const std::wstring& path) { return ParseHexAfter(path, L"vid_"); }
uint16_t ParseProductId(const std::wstring& path) { return ParseHexAfter(path, L"pid_"); }
uint16_t ParseInterfaceNumber(const std::wstring& path) { return ParseHexAfter(path, L"&mi_"); }
uint16_t ParseCollectionNumber(const std::wstring& path) { return ParseHexAfter(path, L"&col"); }

void CloseHidDevice(HidDeviceRecord& record) {
  std::shared_ptr<HidOpenNode> node;
  {
    std::unique_lock<std::mutex> lock(record.ioMutex);
    // Once openNode is empty under the mutex, a new BeginOperation fails, while operations already
    // running keep their own reference.
    node = std::move(record.openNode);
    record.openNode.reset();
    if (node) {
      // Set under ioMutex before the wakeup: WaitForNode and ReadHidReport's copy both check it.
      node->aborted.store(true);
      if (node->closeEvent >= 0) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t ignored = ::write(node->closeEvent, &one, sizeof one);
      }
    }
    // Woken reads and writes leave at once; after that nothing touches the
    // buffers freed below.
    record.ioLeft.wait_for(lock, kCloseWaitLimit,
                           [&] { return !record.readPending.load() && !record.writePending.load(); });
  }
  // Runs even when the bounded wait timed out with an operation still pending.
  FreeOpenState(record);
}

bool OpenHidDevice(HidDeviceRecord& record, const std::wstring& path, bool forRead, bool forWrite,
                   bool overlapped, bool exclusive) {
  // Any previous open is closed first, and the request flags and path are stored even if this open
  // fails.
  CloseHidDevice(record);
  record.openForRead = forRead;
  record.openForWrite = forWrite;
  record.overlapped = overlapped;
  record.exclusive = exclusive;
  record.devicePath = path;
  // Stays NotFound when the node cannot be described or the path no longer matches.
  record.lastOpenError = HidOpenError::NotFound;

  std::shared_ptr<IHidNodeSource> source = GetHidNodeSource();
  const std::string nodeId = HidNodeIdFromPath(path);
  HidNodeInfo info;
  if (!source || !source->DescribeNode(nodeId, info)) return false;

  std::shared_ptr<const HidDescriptorParse> parse = ParseCached(info.reportDescriptor);
  if (!parse->ok()) {
    record.lastOpenError = HidOpenError::BadDescriptor;
    return false;
  }
  // The path must still name this node's device and one of its collections;
  // a node number reused by another device is not the interface asked for.
  const uint32_t collectionNumber = ParseCollectionNumber(path);
  const size_t count = parse->collections.size();
  // Example: three collections and "&col02" give index 1. With several collections a missing
  // "&col" (number 0) or one past the end is rejected.
  const size_t index = count > 1 ? size_t{collectionNumber} - 1 : 0;
  if ((count > 1 && (collectionNumber == 0 || index >= count)) ||
      !EqualsIgnoringCase(MakeHidInterfacePath(info, count > 1 ? collectionNumber : 0), path)) {
    return false;
  }

  auto node = std::make_shared<HidOpenNode>();
  node->collection = std::shared_ptr<const HidCollection>(parse, &parse->collections[index]);
  node->canRead = forRead;
  node->canWrite = forWrite;
  std::error_code error;
  node->fd = source->OpenNode(nodeId, AccessOf(forRead, forWrite), error);
  if (node->fd < 0) {
    record.lastOpenError = ErrorFromErrno(error.value());
    return false;
  }
  if (!forRead && !forWrite) node->fd = -1;  // presence only; nothing was kept open
  node->closeEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (node->closeEvent < 0) {
    record.lastOpenError = HidOpenError::Other;
    return false;
  }
  // One byte beyond the largest report, for the synthetic report-ID byte of unnumbered
  // descriptors.
  if (forRead) node->readBuffer.resize(kHidMaxReportBytes + 1);

  const HidCollection& collection = *node->collection;
  // Mirrors the node descriptor, so it is -1 for opens without access rights.
  record.handle = node->fd;
  record.parsedDescriptor = node->collection;
  record.capabilities = CapabilitiesOf(collection);
  record.attributes = HidAttributes{info.vendorId, info.productId, info.versionNumber};
  record.inputReportBuffer.assign(collection.inputReportLength, 0);
  record.inputData = BuildHidDataItems(collection, HidReportType::Input);
  record.outputReportBuffer.assign(collection.outputReportLength, 0);
  record.outputData = BuildHidDataItems(collection, HidReportType::Output);
  record.featureReportBuffer.assign(collection.featureReportLength, 0);
  record.featureData = BuildHidDataItems(collection, HidReportType::Feature);
  record.interfaceNumber = ParseInterfaceNumber(path);
  record.collectionNumber = collectionNumber;
  record.lastOpenError = HidOpenError::None;
  // Published last and under the mutex, so reads and writes only ever see a fully built node and
  // record.
  std::lock_guard<std::mutex> lock(record.ioMutex);
  record.openNode = std::move(node);
  return true;
}

bool ReadHidReport(HidDeviceRecord& record, uint8_t* buffer, uint32_t length, int timeoutMs,
                   uint32_t* bytesRead) {
  if (bytesRead) *bytesRead = 0;
  // A null buffer with length 0 is accepted: a report is still consumed and discarded.
  if (buffer == nullptr && length > 0) return false;
  std::shared_ptr<HidOpenNode> node = BeginOperation(record, &HidDeviceRecord::readPending);
  if (!node) return false;
  // Opens without read access, and presence-only opens, fail here without waiting.
  long got = node->canRead && node->fd >= 0 ? ReadOwnReport(*node, record.abortEvent, timeoutMs) : -1;
  bool ok = false;
  {
    // Copy only while the record is still open: Close frees the record's
    // own buffers, which callers may read into.
    std::lock_guard<std::mutex> lock(record.ioMutex);
    // Close sets aborted under this same mutex before it frees anything, so the copy either
    // completes first or is skipped. A report longer than length is cut to fit and still counts as
    // success.
    if (got >= 0 && !node->aborted.load()) {
      uint32_t copied = std::min(length, static_cast<uint32_t>(got));
      std::copy_n(node->readBuffer.data(), copied, buffer);
      if (bytesRead) *bytesRead = copied;
      ok = true;
    }
    record.readPending.store(false);
  }
  record.ioLeft.notify_all();
  return ok;
}

bool WriteHidReport(HidDeviceRecord& record, const uint8_t* buffer, uint32_t length, int timeoutMs,
                    uint32_t* bytesWritten) {
  return WriteReport(record, buffer, length, timeoutMs, bytesWritten, false);
}

bool WriteRawHidReport(HidDeviceRecord& record, const uint8_t* buffer, uint32_t length, int timeoutMs,
                       uint32_t* bytesWritten) {
  return WriteReport(record, buffer, length, timeoutMs, bytesWritten, true);
}

bool HidInterfacePresent(const std::wstring& path) {
  std::shared_ptr<IHidNodeSource> source = GetHidNodeSource();
  const std::string nodeId = HidNodeIdFromPath(path);
  std::error_code error;
  // Only a result of 0 counts as present here.
  if (!source || source->OpenNode(nodeId, HidAccess::None, error) != 0) return false;
  // Node numbers are reused: a node that now belongs to another device (or
  // another USB interface) is not the interface that was claimed.
  HidNodeInfo info;
  // For a single-collection path ParseCollectionNumber gives 0, so the rebuilt path also has no
  // "&col" and can match.
  return source->DescribeNode(nodeId, info) &&
         EqualsIgnoringCase(MakeHidInterfacePath(info, ParseCollectionNumber(path)), path);
}

}  // namespace zodez
