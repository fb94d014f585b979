#pragma once
// The page notification interface lives with the device pages.
#include "pages/page_notifications.h"
