// The adapter's two resources: the small window shown while the tablebases are prepared, and
// the logo bitmap. On Windows both come from the module's resources; on other systems the
// window is a line on the error stream and there is no resource bitmap (the adapter draws its
// logo itself).
#pragma once

namespace varnek::platform {

// Shows dialog resource `resourceId` of the module holding `moduleAddress` without an owner
// window; answers its handle, or nullptr when nothing stays to be closed.
void* showModelessDialog(const void* moduleAddress, int resourceId, const char* caption, const char* text);
void closeDialog(void* dialog);
// The handle of bitmap resource `resourceId` of that module, or nullptr.
void* loadBitmapResource(const void* moduleAddress, int resourceId);

}  // namespace varnek::platform
