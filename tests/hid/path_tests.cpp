/*
 * Checks that the vendor, product, interface and collection markers are read out of interface path
 * strings, in lower or upper case and in Linux or Windows form. Also checks that paths built from
 * node info parse back to their node id. A missing marker reads as 0.
 */
#include <gtest/gtest.h>

#include "device/hid_transport.h"

namespace zodez {
namespace {

struct PathCase {
  const wchar_t* path;
  uint16_t vendor, product, interfaceNumber, collection;
};

class HidPathParsing : public ::testing::TestWithParam<PathCase> {};

TEST_P(HidPathParsing, ReadsEachMarker) {
  const PathCase& c = GetParam();
  EXPECT_EQ(ParseVendorId(c.path), c.vendor);
  EXPECT_EQ(ParseProductId(c.path), c.product);
  EXPECT_EQ(ParseInterfaceNumber(c.path), c.interfaceNumber);
  EXPECT_EQ(ParseCollectionNumber(c.path), c.collection);
}

// The col marker is hex, so col0a gives 10, and a path without a col marker gives collection 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, HidPathParsing,
    ::testing::Values(PathCase{L"/dev/hidraw3#vid_320f&pid_221f&mi_01&col04", 0x320F, 0x221F, 1, 4},
                      PathCase{L"/dev/hidraw0#vid_0d8c&pid_01da&mi_03", 0x0D8C, 0x01DA, 3, 0},
                      PathCase{L"\\\\?\\HID#VID_320F&PID_221F&MI_01&COL04#7&1a2b", 0x320F, 0x221F, 1, 4},
                      PathCase{L"/dev/hidraw1#vid_12345&pid_x", 0x2345, 0, 0, 0},  // low 16 bits; no digits
                      PathCase{L"", 0, 0, 0, 0},
                      PathCase{L"virtual/2#vid_0c45&pid_6627&mi_01&col0a", 0x0C45, 0x6627, 1, 10}));

// Ids are written as four lower-case hex digits and the interface and collection as two, and
// collection 0 drops the col marker.
TEST(HidPath, BuiltPathsRoundTrip) {
  HidNodeInfo node;
  node.nodeId = "/dev/hidraw7";
  node.vendorId = 0x320F;
  node.productId = 0x221F;
  node.interfaceNumber = 1;
  EXPECT_EQ(MakeHidInterfacePath(node, 4), L"/dev/hidraw7#vid_320f&pid_221f&mi_01&col04");
  EXPECT_EQ(MakeHidInterfacePath(node, 0), L"/dev/hidraw7#vid_320f&pid_221f&mi_01");
  node.interfaceNumber = -1;  // not a USB interface: no marker rather than a false 0
  EXPECT_EQ(MakeHidInterfacePath(node, 0), L"/dev/hidraw7#vid_320f&pid_221f");
  // The node id is the part before '#'.
  EXPECT_EQ(HidNodeIdFromPath(L"/dev/hidraw7#vid_320f&pid_221f"), "/dev/hidraw7");
}

}  // namespace
}  // namespace zodez
