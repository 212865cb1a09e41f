/*
 * Finds the module that holds the given address and loads the dialog or bitmap from its resources,
 * so a plug-in gets its own and not the host program's. The handle from showModelessDialog goes
 * back to closeDialog, which ignores null.
 */
#include "platform/resources.h"

#include <windows.h>

namespace varnek::platform {
namespace {

// The handle is borrowed, with no reference taken, and stays null when the lookup fails.
HMODULE moduleOf(const void* address) {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(address), &module);
    return module;
}

// The window only shows its text: it answers the initialisation message and nothing else.
INT_PTR CALLBACK dialogProcedure(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

void* showModelessDialog(const void* moduleAddress, int resourceId, const char*, const char*) {
    HWND dialog = CreateDialogParamA(moduleOf(moduleAddress), MAKEINTRESOURCEA(resourceId), nullptr, dialogProcedure, 0);
    if (dialog) ShowWindow(dialog, SW_SHOW);
    return dialog;
}

void closeDialog(void* dialog) {
    if (dialog) DestroyWindow(static_cast<HWND>(dialog));
}

void* loadBitmapResource(const void* moduleAddress, int resourceId) {
    return LoadBitmapA(moduleOf(moduleAddress), MAKEINTRESOURCEA(resourceId));
}

}  // namespace varnek::platform
