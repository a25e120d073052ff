#include "setup/install/install.h"

#include "lib/platform/notyet.h"
#include "lib/present/xinpattr.h"

// Until the install operations exist, an activation is taken, named on
// standard error, and the menu stays.
int16_t OnInstallDemo(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) NOT_YET_BUILT();
    return 1;
}

int16_t OnRecommendedInstall(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) NOT_YET_BUILT();
    return 1;
}

int16_t OnMaximumInstall(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) NOT_YET_BUILT();
    return 1;
}

int16_t OnUninstallDemo(XInputNode* node, int32_t frame) {
    (void)frame;
    if (XInpAttrTakeActivated(node) != 0) NOT_YET_BUILT();
    return 1;
}
