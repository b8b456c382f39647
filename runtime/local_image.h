// Internal interface of the local register image (device 0).
#pragma once

#include <mutex>

#include "runtime/registers.h"

namespace panel {

// Element size and standard type of a local register type.
int LocalElementSize(int type);
int LocalStandardType(int type);

// Reads or writes count elements of local type at offset. Byte or element
// counts as the register API returns them; 0 when outside the area.
int LocalRead(int type, int offset, int count, void *buf, int buflen);
int LocalWrite(int type, int offset, int count, const void *buf, int buflen);

// Guards every copy into or out of the image (see LocalImageLock).
std::mutex &LocalImageMutex();

// Retentive saving (retentive_save.cpp). Every writer of the image reports
// the elements it wrote (local type, first index, number of 16-bit words or
// bits) after the bytes are in; a write touching a retentive range schedules
// a save. SaveLocalModbus calls NoteLocalImageSaving before copying and
// NoteLocalImageSaved once the file is in place.
void NoteLocalWrite(int type, int first, int span);
void NoteLocalImageSaving();
void NoteLocalImageSaved();
// The saver thread runs from InitLocalModbus to DestoryLocalModbus; stopping
// it saves what is pending. FlushRetentiveImage saves now when pending.
void StartRetentiveSaver();
void StopRetentiveSaver();
void FlushRetentiveImage();

}  // namespace panel
