// SPDX-License-Identifier: MIT

// The host's files: handles opened for reading or writing, and the few
// operations on paths the tools need. Paths are in the form GetArguments
// (port/arguments.h) gives: the bytes of the command line on POSIX, UTF-8
// on Windows. One source file per host implements the calls marked as the
// host's, but for those on descriptors, which POSIX and WASI share
// (file_descriptor.cpp); file.cpp builds the loops every host shares on top
// of them.

#ifndef PORT_FILE_H_
#define PORT_FILE_H_

#include <cstdint>

#include "port/status.h"

namespace port {

// What an open file is, as far as reading it goes.
enum class FileKind : uint8_t {
  kPositional,  // a regular file or a disk: read at any position
  kStream,      // a pipe, FIFO or socket: read once, from start to end
  kFolder,
  kDevice,  // a terminal or another character device
};

// What tells one file from every other on the host, whatever the names
// that lead to it: two paths name one file when their identities are equal.
struct FileIdentity {
  uint64_t volume;
  uint64_t file;

  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && file == other.file;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What a path names, symbolic links followed.
struct FileInfo {
  FileKind kind;
  bool regular;  // a plain file: no folder, device, pipe or socket
  int64_t size;  // in bytes, for a regular file
  FileIdentity identity;
  uint32_t permissions;   // the permission bits (07777) on POSIX; 0 on Windows
  bool read_only;         // no write permission bit for anyone; on Windows,
                          // the read-only attribute
  uint32_t owner, group;  // POSIX user and group IDs; 0 on Windows
  // Changes whenever the file's data does: its change time in nanoseconds
  // on POSIX and WASI (no user can set it back), its last write time on
  // Windows.
  int64_t change_stamp;
};

// The longest path ResolvePath and the temporary names beside an image
// take, terminating zero included.
constexpr size_t kMaxPath = 4096;

// An open file, closed on destruction.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return handle_ != kNoHandle; }

  // Exchanges the files of this and other.
  void Swap(File* other) {
    const intptr_t handle = handle_;
    handle_ = other->handle_;
    other->handle_ = handle;
  }

  // Host: closes any earlier file, then opens path for reading and sets
  // *kind. A folder or device opens too: the caller decides.
  Status OpenForReading(const char* path, FileKind* kind);

  // Host: a handle of its own on standard input (closing it leaves the
  // process's standard input open).
  Status OpenStandardInput(FileKind* kind);

  // Host: creates path for writing and reading; fails, with a status that
  // IsAlreadyExists recognises, if anything of that name exists.
  Status CreateNew(const char* path);

  // Host: a new file with no name in the user's temporary folder, gone once
  // closed, read and written at positions.
  Status CreateTemporary();

  // Host: reads up to size bytes at the current position, at least one
  // unless the end has come (*got is then 0). Requires size > 0.
  Status ReadSome(uint8_t* dest, int32_t size, int32_t* got);

  // Host: reads up to size bytes at offset; *got is 0 at the end of the
  // file. Requires offset >= 0 and size > 0.
  Status ReadSomeAt(int64_t offset, uint8_t* dest, int32_t size,
                    int32_t* got) const;

  // Host: writes up to size bytes at the current position (*wrote > 0 on
  // success) or at offset. Requires size > 0.
  Status WriteSome(const uint8_t* data, int32_t size, int32_t* wrote);
  Status WriteSomeAt(int64_t offset, const uint8_t* data, int32_t size,
                     int32_t* wrote);

  // Reads size bytes at offset, as many as there are: *got falls short of
  // size only at the end of the file, or when the status says why not.
  // Requires offset >= 0 and size >= 0.
  Status ReadAt(int64_t offset, uint8_t* dest, int32_t size,
                int32_t* got) const;

  // Writes all size bytes at the current position, or at offset.
  Status WriteAll(const uint8_t* data, int32_t size);
  Status WriteAllAt(int64_t offset, const uint8_t* data, int32_t size);

  // Host: sets *identity to the open file's identity.
  Status GetIdentity(FileIdentity* identity) const;

  // Host: fills *info for the open file, as GetFileInfo does for a path.
  Status GetInfo(FileInfo* info) const;

  // Host: closes any earlier file, then opens path for reading as a file
  // that a run will replace, and fills *info for it: a path that names no
  // regular file is refused (kNotRegularFile), without waiting where it
  // names a FIFO. With lock, also takes this process's exclusive lock on
  // the file without waiting: where another process holds one, fails with
  // a status IsLockedElsewhere recognises, holding nothing. The lock ends
  // when the file is closed, or with the process, however it ends; it
  // keeps out only the programs that take it (POSIX: flock, which network
  // file systems may not share between machines; Windows: LockFileEx on a
  // byte far past the end, so that reads are not blocked), not writers
  // that take none. WASI runs one program at a time in its host's files:
  // nothing is locked there.
  Status OpenForReplacing(const char* path, bool lock, FileInfo* info);

  // Host: closes any earlier copy, then opens in *copy a further handle on
  // this open file, reading what it reads; a lock stays with this one.
  // Fails with a status IsNotSupported recognises where the host has no
  // such handles (WASI).
  Status Duplicate(File* copy) const;

  // Host: makes what was written to the file last on the disk (fsync,
  // FlushFileBuffers), so that a rename after it never leaves a name on an
  // empty or half-written file after a power cut. Builds that turn syncing
  // off (fuzzing) return success at once.
  Status Sync();

  // Host: makes the file size bytes long: cut, or extended with zeros that
  // need not take disk space.
  Status SetSize(int64_t size);

  // Host: gives the file the permission bits of info (POSIX), and its owner
  // and group where the process may; nothing on Windows, whose new files
  // take their folder's permissions.
  Status SetPermissionsOf(const FileInfo& info);

  // Host: closes the file if one is open. The result tells whether data
  // written earlier reached the file (some file systems report a failed
  // write only here); success when no file was open.
  Status Close();

 private:
  // A descriptor on POSIX, a HANDLE on Windows; -1 is neither.
  static constexpr intptr_t kNoHandle = -1;
  intptr_t handle_ = kNoHandle;
};

// Host: puts the file at from in place of to, replacing a file of that name.
Status RenameReplacing(const char* from, const char* to);

// Host: puts the file at from in place at to only if nothing of that name
// exists, with no moment in which another file could take the name unseen:
// fails, leaving both as they were, with a status that IsAlreadyExists
// recognises when it does.
Status RenameWithoutReplacing(const char* from, const char* to);

// Host: gives the file at existing the further name link; fails, with a
// status that IsAlreadyExists recognises, where anything has that name, and
// with the file system's reason where it has no hard links.
Status LinkFile(const char* existing, const char* link);

// Host: true when status says that the file system gives no file a second
// name (vfat, exFAT), across file systems or past a limit, where a copy
// does what a link cannot.
bool IsNoHardLink(const Status& status);

// Host: sets *identity to the identity of the file at path, following
// symbolic links.
Status GetFileIdentity(const char* path, FileIdentity* identity);

// Host: fills *info for the file at path, following symbolic links. A
// FIFO is looked at without being opened, so that this never waits.
Status GetFileInfo(const char* path, FileInfo* info);

// Host: success when this process may replace the file at path with a
// changed copy: its permissions allow writing (a file with no write bit is
// refused also to the superuser, since a rename would get past the mark),
// this user may open it for writing, and CheckReplaceable says so.
Status CheckWritable(const char* path);

// Success when a rename by this process can put another file in place of
// the one at path: it is no folder (kIsFolder), and not another user's in a
// folder that lets only a file's owner remove it (POSIX's sticky bit, as on
// /tmp: kStickyFolder).
Status CheckReplaceable(const char* path);

namespace internal {
// Host: kStickyFolder where the folder of path lets only the owner of the
// file at path (info) remove it, and this process may not; success on
// hosts with no such folders (Windows, WASI).
Status CheckOwnerMayReplace(const char* path, const FileInfo& info);
}  // namespace internal

// Host: true when path is a symbolic link whose target does not exist.
bool IsDanglingLink(const char* path);

// Host: fills resolved (size bytes) with the absolute path of the file that
// path finally names, every symbolic link followed, in the form the file
// calls take.
Status ResolvePath(const char* path, char* resolved, size_t size);

// Host: makes the name of a file just renamed in the folder that holds path
// last on the disk (POSIX: the folder synced; Windows renames write through
// already).
Status SyncFolderOf(const char* path);

// Host: removes the file at path.
Status RemoveFile(const char* path);

// Host: makes path the current folder.
Status ChangeFolder(const char* path);

// Host: makes a new, empty folder at path; fails, with a status that
// IsAlreadyExists recognises, when anything of that name exists.
Status MakeFolder(const char* path);

// Host: true when c separates the folders of a path: '/' on POSIX and WASI,
// '/' and the backslash on Windows.
bool IsPathSeparator(char c);

// The name path ends in, after its last separator: "" for a path that ends
// in one.
const char* LastName(const char* path);

// Host: the separator ResolvePath puts between folders, and so the one to
// join a name to a path it made: '/', or the backslash on Windows, whose
// long paths take no other.
char PathSeparator();

// Host: true when status says a file of the name already exists.
bool IsAlreadyExists(const Status& status);

// Host: true when status says that nothing of the name exists.
bool IsNotFound(const Status& status);

// Host: true when status says that another process holds the lock that
// File::OpenForReplacing takes.
bool IsLockedElsewhere(const Status& status);

// Host: true when status says that the host has no such call.
bool IsNotSupported(const Status& status);

// Host: true when status says that another program holds the file open in
// a way that keeps it from being replaced (Windows' sharing violation).
bool IsInUseElsewhere(const Status& status);

// Host: true when a rename can replace a file that this process holds
// open (POSIX, WASI); false where a handle keeps it in place (Windows), so
// that the handle must be closed first.
bool RenameReplacesOpenFiles();

// Host: the status of operation failing on a path longer than the host
// takes (ENAMETOOLONG on POSIX).
Status PathTooLong(Operation operation);

// Host: a number for this process, to keep temporary names apart.
uint32_t ProcessNumber();

// Host: waits for about milliseconds.
void Wait(int32_t milliseconds);

// For tests: where the environment's D88_TEST_PAUSE is "POINT:FILE" and
// POINT is point, makes FILE, holding ProcessNumber() in decimal, and waits
// until it is gone (a minute at most), so that a test can act while a run
// stands at that point; nothing otherwise.
void PauseForTesting(const char* point);

// Host: sets the process up for writing files, once, before the first: a
// write past a file-size limit fails and is reported rather than ending the
// process, and an interruption (Ctrl-C, SIGTERM, SIGHUP; Ctrl-C or a closed
// console on Windows) removes the file that RemoveOnInterrupt names before
// the process ends as it would have.
void SetUpFileWriting();

// Host: while held, an interruption waits, so that a file can be created
// and named for removal with no moment between the two, or several files
// renamed in place with none of them left out. Hold and release in pairs;
// holds nest, and interruptions come again once the outermost is released.
void HoldInterruptions(bool hold);

// How many files an interruption can remove: d88put holds a copy of each
// image file (64 at most) and, while renaming, a further name of each old
// file and of each older backup, to put back; a few more for the rest.
constexpr int kInterruptSlots = 3 * 64 + 8;

// Host: names the file that an interruption removes from now on in slot
// (0 to kInterruptSlots - 1); null for none. The path (shorter than
// kMaxPath) is copied, so that the handler finds it ready without calling
// anything that is unsafe in a signal handler. Returns false, naming none
// in that slot, when the path is too long. TemporaryFile
// (port/temporary_file.h) finds free slots for the files it holds, from the
// last one down.
bool RemoveOnInterrupt(int slot, const char* path);

}  // namespace port

#endif  // PORT_FILE_H_
