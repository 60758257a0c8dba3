// SPDX-License-Identifier: MIT

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "port/check.h"
#include "port/file.h"
#include "port/temporary_file.h"
#include "port/utf16_win32.h"

namespace port {

namespace {

// Must run right after the failing call: any later system call may overwrite the thread's last
// error, which is why callers capture it before doing anything else.
Status LastError(Operation operation) {
  return Status::FromSystem(operation, GetLastError());
}

// Room for a path in UTF-16.
wchar_t wide_path[kMaxWideText];
// Second conversion buffer for calls that take two paths, and the output of
// GetFinalPathNameByHandleW; since both buffers are shared, none of these functions can run on two
// threads at once.
wchar_t wide_other_path[kMaxWideText];

// Fills wide with path; false (with the reason in *status) when it cannot.
bool WidePath(const char* path, wchar_t* wide, Operation operation,
              Status* status) {
  // Any non-positive count, whether from a path too long for kMaxWideText or from bad UTF-8, is
  // reported as ERROR_INVALID_NAME.
  if (Utf8ToWide(path, std::strlen(path), wide, kMaxWideText) > 0) return true;
  *status = Status::FromSystem(operation, ERROR_INVALID_NAME);
  return false;
}

// Disk files allow reads at an offset; character devices such as the console become kDevice; pipes
// and unknown types fall to kStream.
FileKind KindOf(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return FileKind::kPositional;
    case FILE_TYPE_CHAR:
      return FileKind::kDevice;
    default:
      return FileKind::kStream;
  }
}

// Taken by HoldInterruptions and by the console's interruption handler,
// which runs on a thread of its own.
SRWLOCK interrupt_lock = SRWLOCK_INIT;
// Wide copies of the paths to delete on a console interruption, one per slot, converted ahead of
// time so the handler need not convert anything.
wchar_t interrupt_paths[kInterruptSlots][kMaxPath];
// A slot's flag is cleared before its path is rewritten and set only after, so the handler never
// deletes a half-written name.
volatile LONG interrupt_path_set[kInterruptSlots] = {};
// How many holds of HoldInterruptions are open; only this thread counts.
int hold_depth = 0;

// Off in fuzzing builds.
constexpr bool kSyncToDisk = D88_SYNC_TO_DISK != 0;

// Because it takes the same lock as HoldInterruptions, a control event that arrives during a hold
// waits until the outermost hold is released, then deletes every slot whose flag is set.
BOOL WINAPI RemoveOnControl(DWORD) {
  // Never released: the process ends once the handlers have run, and no
  // further file may be started meanwhile.
  AcquireSRWLockExclusive(&interrupt_lock);
  for (int slot = 0; slot < kInterruptSlots; ++slot) {
    if (interrupt_path_set[slot]) DeleteFileW(interrupt_paths[slot]);
  }
  return FALSE;  // on to the default handler, which ends the process
}

// Opens path for nothing but questions about it; folders too.
HANDLE OpenToInspect(const char* path, Status* status) {
  // Access 0 with backup semantics lets folders open too, and full sharing keeps this open from
  // clashing with other openers. On failure *status is set; on success the caller must close the
  // handle.
  if (!WidePath(path, wide_path, Operation::kInspect, status)) {
    return INVALID_HANDLE_VALUE;
  }
  const HANDLE handle = CreateFileW(
      wide_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) *status = LastError(Operation::kInspect);
  return handle;
}

// Set by FailHardLinksForTesting.
bool fail_hard_links = false;

// Fills *info for the open handle.
Status InfoOf(HANDLE handle, FileInfo* info) {
  // Each field comes from a single GetFileInformationByHandle call, so they all describe the same
  // moment of the file.
  BY_HANDLE_FILE_INFORMATION by_handle;
  if (!GetFileInformationByHandle(handle, &by_handle)) {
    return LastError(Operation::kInspect);
  }
  *info = {};
  // The folder test comes first, so a folder is never given KindOf's answer.
  info->kind = (by_handle.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                   ? FileKind::kFolder
                   : KindOf(handle);
  info->regular = info->kind == FileKind::kPositional;
  // The two halves are joined into 64 bits: high 1 and low 0x10 give 4294967312 bytes.
  info->size = static_cast<int64_t>(
      (static_cast<uint64_t>(by_handle.nFileSizeHigh) << 32) |
      by_handle.nFileSizeLow);
  // The volume serial plus the 64-bit file index names the file rather than the path, so two hard
  // links to one file compare equal.
  info->identity = {by_handle.dwVolumeSerialNumber,
                    (static_cast<uint64_t>(by_handle.nFileIndexHigh) << 32) |
                        by_handle.nFileIndexLow};
  info->read_only = (by_handle.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  // The change time, which every change of the file's data or names moves,
  // where the file system keeps one; else the last write time.
  FILE_BASIC_INFO basic;
  // A ChangeTime of 0 means the file system keeps none, so it counts as missing.
  if (GetFileInformationByHandleEx(handle, FileBasicInfo, &basic,
                                   sizeof basic) &&
      basic.ChangeTime.QuadPart != 0) {
    info->change_stamp = basic.ChangeTime.QuadPart;
  } else {
    info->change_stamp = static_cast<int64_t>(
        (static_cast<uint64_t>(by_handle.ftLastWriteTime.dwHighDateTime)
         << 32) |
        by_handle.ftLastWriteTime.dwLowDateTime);
  }
  return Status();
}

// Opens path (in wide_path) for reading, shared as fopen shares it, so
// that a file another program holds open can still be read, and for
// deletion, so that a reader keeps no program from replacing it meanwhile.
HANDLE OpenSharedForReading(const wchar_t* path) {
  // Without backup semantics a folder fails to open here, which OpenForReading relies on to detect
  // folders.
  return CreateFileW(path, GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Same pair as InfoOf's identity, but a failure is tagged kOpen.
Status IdentityOf(HANDLE handle, FileIdentity* identity) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    return LastError(Operation::kOpen);
  }
  *identity = {
      info.dwVolumeSerialNumber,
      (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
  return Status();
}

}  // namespace

// A folder is reported as success with *kind set to kFolder and handle_ left closed, so callers
// must check the kind before reading.
Status File::OpenForReading(const char* path, FileKind* kind) {
  Close();
  Status status;
  if (!WidePath(path, wide_path, Operation::kOpen, &status)) return status;
  const HANDLE handle = OpenSharedForReading(wide_path);
  if (handle == INVALID_HANDLE_VALUE) {
    // Captured before GetFileAttributesW, which would overwrite the last error.
    status = LastError(Operation::kOpen);
    // A folder cannot be opened without backup semantics: say what it is.
    const DWORD attributes = GetFileAttributesW(wide_path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      *kind = FileKind::kFolder;
      return Status();
    }
    return status;
  }
  *kind = KindOf(handle);
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Status();
}

// The handle is duplicated so that closing this File leaves the process's own standard input open.
// The copy is not inheritable.
Status File::OpenStandardInput(FileKind* kind) {
  Close();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE handle = nullptr;
  // A null handle means the process has no standard input at all.
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return Status::FromSystem(Operation::kOpen, ERROR_INVALID_HANDLE);
  }
  if (!DuplicateHandle(GetCurrentProcess(), input, GetCurrentProcess(), &handle,
                       0, FALSE, DUPLICATE_SAME_ACCESS)) {
    return LastError(Operation::kOpen);
  }
  *kind = KindOf(handle);
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Status();
}

// CREATE_NEW fails when the name exists, with ERROR_FILE_EXISTS, which IsAlreadyExists recognizes.
// No read or write sharing, so no one else can open it meanwhile.
Status File::CreateNew(const char* path) {
  Close();
  Status status;
  if (!WidePath(path, wide_path, Operation::kCreate, &status)) return status;
  // Shared for deletion, so that an interruption can remove it while open.
  const HANDLE handle =
      CreateFileW(wide_path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE,
                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError(Operation::kCreate);
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Status();
}

// GetTempFileNameW with 0 creates an empty file under a unique name. CREATE_ALWAYS then reopens it
// with delete-on-close, so it vanishes when its last handle closes.
Status File::CreateTemporary() {
  Close();
  wchar_t folder[MAX_PATH + 1];
  wchar_t path[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 ||
      GetTempFileNameW(folder, L"d88", 0, path) == 0) {
    return LastError(Operation::kCreate);
  }
  const HANDLE handle = CreateFileW(
      path, GENERIC_READ | GENERIC_WRITE,
      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
      nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const Status status = LastError(Operation::kCreate);
    // The empty file GetTempFileNameW left behind would otherwise stay in the temporary folder.
    DeleteFileW(path);
    return status;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Status();
}

// A result of 0 bytes with an ok status marks the end, whether of a disk file or of a pipe.
Status File::ReadSome(uint8_t* dest, int32_t size, int32_t* got) {
  *got = 0;
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), dest,
                static_cast<DWORD>(size), &read, nullptr)) {
    // The writing end of a pipe closing is its end, not a failure.
    if (GetLastError() == ERROR_BROKEN_PIPE) return Status();
    return LastError(Operation::kRead);
  }
  *got = static_cast<int32_t>(read);
  return Status();
}

// The OVERLAPPED offset is split into two 32-bit halves: 0x100000010 gives Offset 0x10 and
// OffsetHigh 1.
Status File::ReadSomeAt(int64_t offset, uint8_t* dest, int32_t size,
                        int32_t* got) const {
  *got = 0;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD read = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle_), dest,
                static_cast<DWORD>(size), &read, &at)) {
    // Reading at or past the end is not a failure here: it gives *got 0.
    if (GetLastError() == ERROR_HANDLE_EOF) return Status();
    return LastError(Operation::kRead);
  }
  *got = static_cast<int32_t>(read);
  return Status();
}

// Zero bytes written always becomes ERROR_WRITE_FAULT, so a caller's write loop either moves
// forward or stops.
Status File::WriteSome(const uint8_t* data, int32_t size, int32_t* wrote) {
  *wrote = 0;
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data,
                 static_cast<DWORD>(size), &written, nullptr)) {
    return LastError(Operation::kWrite);
  }
  if (written == 0)
    return Status::FromSystem(Operation::kWrite, ERROR_WRITE_FAULT);
  *wrote = static_cast<int32_t>(written);
  return Status();
}

// Positional twin of WriteSome, with the same rule that writing zero bytes is a failure and the
// same split of the offset as ReadSomeAt.
Status File::WriteSomeAt(int64_t offset, const uint8_t* data, int32_t size,
                         int32_t* wrote) {
  *wrote = 0;
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  DWORD written = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(handle_), data,
                 static_cast<DWORD>(size), &written, &at)) {
    return LastError(Operation::kWrite);
  }
  if (written == 0)
    return Status::FromSystem(Operation::kWrite, ERROR_WRITE_FAULT);
  *wrote = static_cast<int32_t>(written);
  return Status();
}

Status File::GetIdentity(FileIdentity* identity) const {
  return IdentityOf(reinterpret_cast<HANDLE>(handle_), identity);
}

Status File::GetInfo(FileInfo* info) const {
  return InfoOf(reinterpret_cast<HANDLE>(handle_), info);
}

// Opens the file shared, refuses anything but a regular file, and optionally locks it. The handle
// is closed on every failure, and handle_ is set only on success.
Status File::OpenForReplacing(const char* path, bool lock, FileInfo* info) {
  Close();
  Status status;
  if (!WidePath(path, wide_path, Operation::kOpen, &status)) return status;
  const HANDLE handle = OpenSharedForReading(wide_path);
  if (handle == INVALID_HANDLE_VALUE) return LastError(Operation::kOpen);
  status = InfoOf(handle, info);
  if (status.ok() && !info->regular) {
    status = Status::Own(Operation::kOpen, OwnReason::kNotRegularFile);
  }
  if (status.ok() && lock) {
    // One byte far past any end a file has: a second locker is refused,
    // while reads anywhere in the file go on.
    OVERLAPPED at = {};
    // The offset is 0x7FFFFFFFFFFFFFFE, so Offset becomes 0xFFFFFFFE and OffsetHigh 0x7FFFFFFF. A
    // refused lock gives ERROR_LOCK_VIOLATION, which IsLockedElsewhere matches.
    const uint64_t offset = (uint64_t{1} << 63) - 2;
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    if (!LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                    0, 1, 0, &at)) {
      status = LastError(Operation::kOpen);
    }
  }
  if (!status.ok()) {
    CloseHandle(handle);
    return status;
  }
  handle_ = reinterpret_cast<intptr_t>(handle);
  return Status();
}

// Gives an independent handle on the same open file; copy's previous handle is closed first.
Status File::Duplicate(File* copy) const {
  copy->Close();
  HANDLE handle = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(handle_),
                       GetCurrentProcess(), &handle, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    return LastError(Operation::kOpen);
  }
  copy->handle_ = reinterpret_cast<intptr_t>(handle);
  return Status();
}

// Skipped in fuzzing builds, like SyncFolderOf.
Status File::Sync() {
  if (!kSyncToDisk) return Status();
  return FlushFileBuffers(reinterpret_cast<HANDLE>(handle_))
             ? Status()
             : LastError(Operation::kSync);
}

// Moves the file pointer to size and sets the end there, whether that shrinks or grows the file,
// so the pointer is left at size afterwards.
Status File::SetSize(int64_t size) {
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  LARGE_INTEGER at;
  at.QuadPart = size;
  if (!SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(handle)) {
    return LastError(Operation::kWrite);
  }
  return Status();
}

Status File::SetPermissionsOf(const FileInfo&) { return Status(); }

// handle_ is reset before closing, so a failed CloseHandle is never retried and a second Close
// does nothing.
Status File::Close() {
  if (handle_ == kNoHandle) return Status();
  const HANDLE handle = reinterpret_cast<HANDLE>(handle_);
  handle_ = kNoHandle;
  return CloseHandle(handle) ? Status() : LastError(Operation::kClose);
}

// MOVEFILE_WRITE_THROUGH returns only once the move is on disk, which is why SyncFolderOf has
// nothing to do here.
Status RenameReplacing(const char* from, const char* to) {
  Status status;
  if (!WidePath(from, wide_path, Operation::kRename, &status) ||
      !WidePath(to, wide_other_path, Operation::kRename, &status)) {
    return status;
  }
  return MoveFileExW(wide_path, wide_other_path,
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? Status()
             : LastError(Operation::kRename);
}

// Without MOVEFILE_REPLACE_EXISTING the move fails when to exists, with an error that
// IsAlreadyExists covers.
Status RenameWithoutReplacing(const char* from, const char* to) {
  Status status;
  if (!WidePath(from, wide_path, Operation::kRename, &status) ||
      !WidePath(to, wide_other_path, Operation::kRename, &status)) {
    return status;
  }
  return MoveFileExW(wide_path, wide_other_path, MOVEFILE_WRITE_THROUGH)
             ? Status()
             : LastError(Operation::kRename);
}

// CreateHardLinkW takes the new name first and the existing one second, the reverse of this
// function's parameters.
Status LinkFile(const char* existing, const char* link) {
  if (fail_hard_links) {
    return Status::FromSystem(Operation::kLink, ERROR_NOT_SUPPORTED);
  }
  Status status;
  if (!WidePath(existing, wide_path, Operation::kLink, &status) ||
      !WidePath(link, wide_other_path, Operation::kLink, &status)) {
    return status;
  }
  return CreateHardLinkW(wide_other_path, wide_path, nullptr)
             ? Status()
             : LastError(Operation::kLink);
}

void FailHardLinksForTesting(bool fail) { fail_hard_links = fail; }

// Matches the failures that mean the volume cannot hold another link, as opposed to a bad path or
// refused access.
bool IsNoHardLink(const Status& status) {
  // FAT and exFAT say the call is no function of theirs.
  for (const DWORD error : {ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED,
                            ERROR_NOT_SAME_DEVICE, ERROR_TOO_MANY_LINKS}) {
    if (status.Is(Status::Source::kSystem, error)) return true;
  }
  return false;
}

// Like GetFileInfo, but only the identity is filled, with errors tagged kOpen.
Status GetFileIdentity(const char* path, FileIdentity* identity) {
  Status status;
  if (!WidePath(path, wide_path, Operation::kOpen, &status)) return status;
  // No access asked for, and folders allowed: only the identity is wanted.
  const HANDLE handle = CreateFileW(
      wide_path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError(Operation::kOpen);
  status = IdentityOf(handle, identity);
  CloseHandle(handle);
  return status;
}

Status GetFileInfo(const char* path, FileInfo* info) {
  Status status;
  const HANDLE handle = OpenToInspect(path, &status);
  if (handle == INVALID_HANDLE_VALUE) return status;
  status = InfoOf(handle, info);
  CloseHandle(handle);
  return status;
}

Status CheckWritable(const char* path) {
  FileInfo info;
  // GetFileInfo leaves path converted in wide_path, which the write-open below reuses.
  Status status = GetFileInfo(path, &info);
  if (!status.ok()) return status;
  if (info.read_only)
    return Status::Own(Operation::kOpen, OwnReason::kReadOnly);
  // Opening for writing asks the file's permissions; nothing is changed.
  const HANDLE handle =
      CreateFileW(wide_path, GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastError(Operation::kOpen);
  CloseHandle(handle);
  return CheckReplaceable(path);
}

// No folder of Windows keeps a name from being taken over by its owner's
// files alone.
Status internal::CheckOwnerMayReplace(const char*, const FileInfo&) {
  return Status();
}

// The reparse-point attribute is read without following the link, while OpenToInspect follows it.
// So true comes only from a reparse point whose open fails with not-found; any other failure gives
// false.
bool IsDanglingLink(const char* path) {
  Status status;
  if (!WidePath(path, wide_path, Operation::kInspect, &status)) return false;
  const DWORD attributes = GetFileAttributesW(wide_path);
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    return false;
  }
  const HANDLE handle = OpenToInspect(path, &status);
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  return IsNotFound(status);
}

// The path is opened, so it must exist, and any links in it are followed to the final name.
Status ResolvePath(const char* path, char* resolved, size_t size) {
  Status status;
  const HANDLE handle = OpenToInspect(path, &status);
  if (handle == INVALID_HANDLE_VALUE) return status;
  const DWORD units = GetFinalPathNameByHandleW(
      handle, wide_other_path, kMaxWideText, FILE_NAME_NORMALIZED);
  CloseHandle(handle);
  // The count excludes the terminator; a count at or above the buffer size means the name did not
  // fit.
  if (units == 0 || units >= static_cast<DWORD>(kMaxWideText)) {
    return LastError(Operation::kInspect);
  }
  // size - 1 leaves room for the terminator written below, because a conversion with an explicit
  // length writes none.
  const int bytes = WideCharToMultiByte(
      CP_UTF8, 0, wide_other_path, static_cast<int>(units), resolved,
      static_cast<int>(size) - 1, nullptr, nullptr);
  if (bytes <= 0) return LastError(Operation::kInspect);
  resolved[bytes] = '\0';
  return Status();
}

// A rename with MOVEFILE_WRITE_THROUGH returns once it is on the disk.
Status SyncFolderOf(const char*) { return Status(); }

Status RemoveFile(const char* path) {
  Status status;
  if (!WidePath(path, wide_path, Operation::kRemove, &status)) return status;
  return DeleteFileW(wide_path) ? Status() : LastError(Operation::kRemove);
}

Status ChangeFolder(const char* path) {
  Status status;
  if (!WidePath(path, wide_path, Operation::kChangeFolder, &status)) {
    return status;
  }
  return SetCurrentDirectoryW(wide_path) ? Status()
                                         : LastError(Operation::kChangeFolder);
}

// ERROR_PATH_NOT_FOUND counts too, for when a folder along the way is missing.
bool IsNotFound(const Status& status) {
  return status.Is(Status::Source::kSystem, ERROR_FILE_NOT_FOUND) ||
         status.Is(Status::Source::kSystem, ERROR_PATH_NOT_FOUND);
}

Status MakeFolder(const char* path) {
  Status status;
  if (!WidePath(path, wide_path, Operation::kMakeFolder, &status)) {
    return status;
  }
  return CreateDirectoryW(wide_path, nullptr)
             ? Status()
             : LastError(Operation::kMakeFolder);
}

// Both separators are accepted when reading paths; only the backslash is produced.
bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

char PathSeparator() { return '\\'; }

// The error for paths that do not fit a buffer, in the same system-error form as the others.
Status PathTooLong(Operation operation) {
  return Status::FromSystem(operation, ERROR_FILENAME_EXCED_RANGE);
}

bool IsLockedElsewhere(const Status& status) {
  return status.Is(Status::Source::kSystem, ERROR_LOCK_VIOLATION);
}

bool IsNotSupported(const Status& status) {
  return status.Is(Status::Source::kSystem, ERROR_NOT_SUPPORTED) ||
         status.Is(Status::Source::kSystem, ERROR_CALL_NOT_IMPLEMENTED);
}

bool IsInUseElsewhere(const Status& status) {
  return status.Is(Status::Source::kSystem, ERROR_SHARING_VIOLATION);
}

// MoveFileExW fails over a file that any handle holds open, even one
// shared for deletion.
bool RenameReplacesOpenFiles() { return false; }

bool IsAlreadyExists(const Status& status) {
  return status.Is(Status::Source::kSystem, ERROR_FILE_EXISTS) ||
         status.Is(Status::Source::kSystem, ERROR_ALREADY_EXISTS);
}

uint32_t ProcessNumber() { return GetCurrentProcessId(); }

void Wait(int32_t milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

void SetUpFileWriting() { SetConsoleCtrlHandler(RemoveOnControl, TRUE); }

// The SRW lock is not recursive, so the depth count decides: hold, hold, release, release gives
// depths 1, 2, 1, 0, and the lock is taken at depth 1 and given back at 0. D88_CHECK stops a
// release with no hold open.
void HoldInterruptions(bool hold) {
  D88_CHECK(hold || hold_depth > 0);
  hold_depth += hold ? 1 : -1;
  // The lock is no recursive one: only the outermost hold takes it, and
  // only its release gives it back.
  if (hold_depth != (hold ? 1 : 0)) return;
  if (hold) {
    AcquireSRWLockExclusive(&interrupt_lock);
  } else {
    ReleaseSRWLockExclusive(&interrupt_lock);
  }
}

// The flag is cleared first, so the handler never reads a path being rewritten. A null path just
// empties the slot. If conversion fails the slot stays empty and false is returned.
bool RemoveOnInterrupt(int slot, const char* path) {
  interrupt_path_set[slot] = 0;
  if (path == nullptr) return true;
  if (Utf8ToWide(path, std::strlen(path), interrupt_paths[slot],
                 static_cast<int>(kMaxPath)) <= 0) {
    return false;
  }
  interrupt_path_set[slot] = 1;
  return true;
}

}  // namespace port
