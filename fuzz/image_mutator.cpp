// SPDX-License-Identifier: MIT

#include "fuzz/image_mutator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "d88/format.h"
#include "fuzz/fuzz_input.h"
#include "tool/catalogue/format.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace d88fuzz {

namespace {

// The layout's sizes in the types the mutator counts bytes with.
constexpr uint32_t kHeaderSize = d88::kDiskHeaderSize;
constexpr int kTrackCount = d88::kTrackCount;
constexpr size_t kMaxDisks = d88::kMaxDisks;
constexpr size_t kRecordHeaderSize = d88::kRecordHeaderSize;
constexpr size_t kSectorSize = d88::kFileSectorSize;
constexpr size_t kSectorRecordSize = kRecordHeaderSize + kSectorSize;
constexpr size_t kCatalogueEntriesOffset = d88::kCatalogueEntriesOffset;
constexpr size_t kEntrySize = d88::kCatalogueEntrySize;
constexpr int kEntriesInFirstSector =
    static_cast<int>((kSectorSize - kCatalogueEntriesOffset) / kEntrySize);
constexpr int kCatalogueTrack = d88::kCatalogueTrack;
constexpr int kFirstSector = d88::kFirstFileSector;
constexpr int kLastSector = d88::kLastFileSector;
// Field offsets, as indexes into the mutator's byte vectors.
constexpr size_t kDiskSize = d88::kDiskSizeOffset;
constexpr size_t kTrackTable = d88::kTrackTableOffset;
constexpr size_t kSectorCount = d88::kSectorCountOffset;
constexpr size_t kDataLength = d88::kDataLengthOffset;
constexpr size_t kEntryTrack = d88::kEntryTrackOffset;
constexpr size_t kEntrySector = d88::kEntrySectorOffset;
constexpr size_t kEntrySectors = d88::kEntrySizeOffset;
constexpr size_t kEntryDisk = d88::kEntryDiskOffset;
// The most records a walk of the mutator lists: enough for any track a
// mutation builds, and a bound on crafted chains.
constexpr size_t kMaxWalk = 256;
constexpr size_t kNowhere = SIZE_MAX;
// Changes add bytes up to this size at most, whatever libFuzzer allows: two
// sparse disks with a catalogue, a few runs and free runs fit in half of
// it, and every run of a harness pays for every byte.
constexpr size_t kRoomForGrowth = 40 * 1024;

uint32_t GetLe32(const uint8_t* p) {
  return static_cast<uint32_t>(d88::ReadLe32(p));
}

uint16_t GetLe16(const uint8_t* p) {
  return static_cast<uint16_t>(d88::ReadLe16(p));
}

bool PlainOnly() {
  static const bool plain = [] {
    const char* value = std::getenv("D88_FUZZ_PLAIN");
    return value != nullptr && std::strcmp(value, "1") == 0;
  }();
  return plain;
}

class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  size_t Below(size_t n) { return n == 0 ? 0 : Next() % n; }
  bool OneIn(size_t n) { return Below(n) == 0; }
  uint8_t Byte() { return static_cast<uint8_t>(Next() >> 11); }
  template <typename T>
  const T& Pick(const std::vector<T>& values) {
    return values[Below(values.size())];
  }
  // One of a few values, each as likely.
  template <typename T>
  T Among(std::initializer_list<T> values) {
    return values.begin()[Below(values.size())];
  }

 private:
  uint32_t state_;
};

// Names near the rules that refuse or change one: empty, hidden, holding a
// folder separator, too long, cut at a space, control characters, Shift_JIS
// with lead bytes whole and broken, and names Windows keeps for itself.
const std::vector<std::string>& InterestingNames() {
  static const std::vector<std::string> names = {
      "",
      ".",
      "..",
      ".profile",
      "A/B",
      "/",
      "ABCDEFGHI",
      "ABCDEFGHIJ",
      "A B",
      " A",
      "A\x01"
      "B",
      "\x1B[2J",
      "\x7F",
      "TAB\t",
      "\x83\x5C",
      "\x83",
      "A\x83",
      "\x83 ",
      "\x81\x40",
      "\xE0\x40",
      "\xFC\xFC",
      "\x80",
      "\xA0",
      "\xFD\xFE",
      "\xB1\xB2\xB3",
      "\x83\x66\x81\x5B\x83\x5E",
      "\x83\x66\x81\x5B\x83\x5E\x83",
      "CON",
      "con",
      "NUL",
      "NUL.TXT",
      "AUX",
      "PRN",
      "COM1",
      "COM0",
      "LPT9",
      "CONIN$",
      "CONOUT$",
      "A.",
      "A:B",
      "A*",
      "A?",
      "A\\B",
      "A<B",
      "A\"",
      "A|B",
      "HELLO.TXT",
      "hello.txt",
      "NEW",
      std::string("A\0B", 3),
      std::string("\0", 1),
  };
  return names;
}

// A name near the rules, or (one time in `plain`) a plain one of its own.
std::string PickName(Random* random, size_t plain = 3) {
  if (random->OneIn(plain)) {
    // A plain name of its own, so that entries seldom collide by chance.
    static const char kHex[] = "0123456789ABCDEF";
    const uint8_t number = random->Byte();
    return std::string("F") + kHex[number >> 4] + kHex[number & 15];
  }
  return random->Pick(InterestingNames());
}

// A track table entry: absent, at a position of its disk's body (which
// moves with the bytes around it), or a raw value kept as it is.
struct TrackEntry {
  enum Kind : uint8_t { kAbsent, kAt, kRaw };
  Kind kind = kAbsent;
  uint32_t value = 0;
};

// One disk: its header and the bytes after it up to the next disk of its
// file. The size field either ends the disk where the next one starts,
// names a disk of the file for the scan to go on at (itself, or one before
// it: disks that repeat), or is kept raw.
struct Disk {
  enum SizeKind : uint8_t { kNext, kLink, kRawSize };
  Bytes header;
  Bytes body;
  SizeKind size_kind = kNext;
  size_t link = 0;
  uint32_t raw_size = 0;
  TrackEntry tracks[kTrackCount];

  // The size the reader takes the disk to have, as far as it hides tracks:
  // a link back to itself or an earlier disk is no size at all, and one
  // that ends at the next disk or a later one covers every byte.
  int64_t SizeLimit(size_t index) const {
    switch (size_kind) {
      case kNext:
        return INT64_MAX;
      case kLink:
        return link > index ? INT64_MAX : 0;
      case kRawSize:
        break;
    }
    return static_cast<int32_t>(raw_size);
  }

  // Where track starts in the body, when the reader finds it present.
  size_t TrackStart(int track) const {
    if (track < 0 || track >= kTrackCount) return kNowhere;
    const TrackEntry& entry = tracks[track];
    if (entry.kind != TrackEntry::kAt ||
        kHeaderSize + int64_t{entry.value} > size_limit) {
      return kNowhere;
    }
    return entry.value;
  }

  // Whether a track added here could be present for the reader.
  bool HoldsTracks() const {
    return size_limit > static_cast<int64_t>(kHeaderSize + body.size());
  }

  int64_t size_limit = INT64_MAX;  // SizeLimit, as the disk was read
};

struct ImageFile {
  std::vector<Disk> disks;  // in file order
  Bytes tail;               // what follows the last disk
};

struct DiskRef {
  size_t file;
  size_t disk;
};

// The records of a track as its ID listing walks them: their positions in
// the body, and where the last one ends.
struct TrackWalk {
  std::vector<size_t> records;
  size_t end = 0;
};

TrackWalk WalkTrack(const Disk& disk, int track) {
  TrackWalk walk;
  size_t position = disk.TrackStart(track);
  if (position == kNowhere) return walk;
  walk.end = position;
  const Bytes& body = disk.body;
  for (size_t i = 0; i < kMaxWalk; ++i) {
    if (position > body.size() || body.size() - position < kRecordHeaderSize)
      break;
    const uint8_t* header = body.data() + position;
    const size_t length = GetLe16(header + kDataLength);
    if (body.size() - position - kRecordHeaderSize < length) break;
    walk.records.push_back(position);
    position += kRecordHeaderSize + length;
    walk.end = position;
    if (i + 1 == GetLe16(header + kSectorCount)) break;
  }
  return walk;
}

// Finds a record as a sector lookup does, inside the disk's own bytes:
// fills *data with its data's position and returns its data length, or -1.
int32_t Locate(const Disk& disk, int track, int c, int h, int r, int n,
               size_t* data) {
  size_t position = disk.TrackStart(track);
  if (position == kNowhere) return -1;
  const Bytes& body = disk.body;
  for (size_t i = 0;; ++i) {
    if (position > body.size() || body.size() - position < kRecordHeaderSize)
      return -1;
    const uint8_t* header = body.data() + position;
    const size_t count = GetLe16(header + kSectorCount);
    const size_t length = GetLe16(header + kDataLength);
    if (count == 0) return -1;
    if (header[0] == c && header[1] == h && header[2] == r && header[3] == n) {
      *data = position + kRecordHeaderSize;
      return static_cast<int32_t>(length);
    }
    if (i + 1 == count || i == 65534) return -1;
    position += kRecordHeaderSize + length;
  }
}

// The records a sector lookup that matches nothing walks over, as the put's
// layout check measures them: their positions, and whether the walk ends
// inside the disk's bytes (true) or runs past them.
bool LookupWalk(const Disk& disk, int track, std::vector<size_t>* records) {
  records->clear();
  size_t position = disk.TrackStart(track);
  if (position == kNowhere) return true;
  const Bytes& body = disk.body;
  for (size_t i = 0; i < kMaxWalk; ++i) {
    if (position > body.size() || body.size() - position < kRecordHeaderSize)
      return false;
    const uint8_t* header = body.data() + position;
    const size_t count = GetLe16(header + kSectorCount);
    const size_t length = GetLe16(header + kDataLength);
    records->push_back(position);
    if (count == 0) return true;
    if (body.size() - position - kRecordHeaderSize < length) return false;
    if (i + 1 == count) return true;
    position += kRecordHeaderSize + length;
  }
  return false;
}

// Reads an image file as disks; false when its disks overlap one another's
// headers, which only byte mutations handle. *visits receives the disks in
// the order the scan finds them, at most `most` of them.
bool ReadImageFile(const Bytes& bytes, size_t most, ImageFile* file,
                   std::vector<size_t>* visits) {
  std::vector<int64_t> offsets;
  int64_t offset = 0;
  const int64_t size = static_cast<int64_t>(bytes.size());
  while (offsets.size() < most && offset >= 0 && offset <= 0x7FFFFFFF &&
         offset + kHeaderSize <= size) {
    offsets.push_back(offset);
    const int32_t field = static_cast<int32_t>(
        GetLe32(bytes.data() + static_cast<size_t>(offset) + kDiskSize));
    offset += field;
  }
  std::vector<int64_t> starts = offsets;
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  if (starts.empty()) {
    file->tail = bytes;
    return true;
  }
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    if (starts[i + 1] - starts[i] < kHeaderSize) return false;
  }
  const int64_t last = starts.back();
  const int32_t last_field = static_cast<int32_t>(
      GetLe32(bytes.data() + static_cast<size_t>(last) + kDiskSize));
  const int64_t end = last_field >= static_cast<int32_t>(kHeaderSize) &&
                              last + last_field <= size
                          ? last + last_field
                          : size;
  for (size_t i = 0; i < starts.size(); ++i) {
    const size_t start = static_cast<size_t>(starts[i]);
    const size_t stop =
        static_cast<size_t>(i + 1 < starts.size() ? starts[i + 1] : end);
    Disk disk;
    disk.header.assign(
        bytes.begin() + static_cast<ptrdiff_t>(start),
        bytes.begin() + static_cast<ptrdiff_t>(start) + kHeaderSize);
    disk.body.assign(
        bytes.begin() + static_cast<ptrdiff_t>(start + kHeaderSize),
        bytes.begin() + static_cast<ptrdiff_t>(stop));
    const int32_t field =
        static_cast<int32_t>(GetLe32(&disk.header[kDiskSize]));
    const int64_t target = starts[i] + field;
    const auto found = std::find(starts.begin(), starts.end(), target);
    if (target == static_cast<int64_t>(stop)) {
      disk.size_kind = Disk::kNext;
    } else if (found != starts.end()) {
      disk.size_kind = Disk::kLink;
      disk.link = static_cast<size_t>(found - starts.begin());
    } else {
      disk.size_kind = Disk::kRawSize;
      disk.raw_size = static_cast<uint32_t>(field);
    }
    for (int t = 0; t < kTrackCount; ++t) {
      const uint32_t value = GetLe32(&disk.header[kTrackTable + 4 * t]);
      TrackEntry& entry = disk.tracks[t];
      if (value == 0) {
        entry = {TrackEntry::kAbsent, 0};
      } else if (value >= kHeaderSize &&
                 value - kHeaderSize <= disk.body.size()) {
        entry = {TrackEntry::kAt, value - kHeaderSize};
      } else {
        entry = {TrackEntry::kRaw, value};
      }
    }
    file->disks.push_back(std::move(disk));
  }
  for (size_t i = 0; i < file->disks.size(); ++i) {
    file->disks[i].size_limit = file->disks[i].SizeLimit(i);
  }
  file->tail.assign(bytes.begin() + static_cast<ptrdiff_t>(end), bytes.end());
  for (int64_t visit : offsets) {
    visits->push_back(static_cast<size_t>(
        std::find(starts.begin(), starts.end(), visit) - starts.begin()));
  }
  return true;
}

Bytes WriteImageFile(const ImageFile& file) {
  std::vector<uint32_t> offsets;
  uint32_t offset = 0;
  for (const Disk& disk : file.disks) {
    offsets.push_back(offset);
    offset += static_cast<uint32_t>(kHeaderSize + disk.body.size());
  }
  Bytes bytes;
  for (size_t i = 0; i < file.disks.size(); ++i) {
    const Disk& disk = file.disks[i];
    Bytes header = disk.header;
    header.resize(kHeaderSize, 0);
    uint32_t size = static_cast<uint32_t>(kHeaderSize + disk.body.size());
    if (disk.size_kind == Disk::kLink && disk.link < offsets.size()) {
      size = offsets[disk.link] - offsets[i];
    } else if (disk.size_kind == Disk::kRawSize) {
      size = disk.raw_size;
    }
    d88::WriteLe32(&header[kDiskSize], size);
    for (int t = 0; t < kTrackCount; ++t) {
      const TrackEntry& entry = disk.tracks[t];
      uint32_t value = entry.value;
      if (entry.kind == TrackEntry::kAbsent) value = 0;
      if (entry.kind == TrackEntry::kAt) value = kHeaderSize + entry.value;
      d88::WriteLe32(&header[kTrackTable + 4 * t], value);
    }
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), disk.body.begin(), disk.body.end());
  }
  bytes.insert(bytes.end(), file.tail.begin(), file.tail.end());
  return bytes;
}

// Inserts bytes at position of disk's body; track entries after it move
// with what they point at, and those at it too unless keep_track names the
// track the bytes begin.
void InsertBytes(Disk* disk, size_t position, const Bytes& bytes,
                 int keep_track = -1) {
  position = std::min(position, disk->body.size());
  disk->body.insert(disk->body.begin() + static_cast<ptrdiff_t>(position),
                    bytes.begin(), bytes.end());
  for (int t = 0; t < kTrackCount; ++t) {
    TrackEntry& entry = disk->tracks[t];
    if (entry.kind != TrackEntry::kAt || t == keep_track) continue;
    if (entry.value >= position) {
      entry.value += static_cast<uint32_t>(bytes.size());
    }
  }
}

// Removes size bytes at position; an entry inside them is left pointing
// at what follows.
void EraseBytes(Disk* disk, size_t position, size_t size) {
  if (position >= disk->body.size()) return;
  size = std::min(size, disk->body.size() - position);
  disk->body.erase(
      disk->body.begin() + static_cast<ptrdiff_t>(position),
      disk->body.begin() + static_cast<ptrdiff_t>(position + size));
  for (TrackEntry& entry : disk->tracks) {
    if (entry.kind != TrackEntry::kAt || entry.value <= position) continue;
    entry.value = entry.value >= position + size
                      ? entry.value - static_cast<uint32_t>(size)
                      : static_cast<uint32_t>(position);
  }
}

Bytes RecordBytes(int c, int h, int r, int n, size_t count, size_t length,
                  int fill, Random* random) {
  Bytes record(kRecordHeaderSize + length, 0);
  record[0] = static_cast<uint8_t>(c);
  record[1] = static_cast<uint8_t>(h);
  record[2] = static_cast<uint8_t>(r);
  record[3] = static_cast<uint8_t>(n);
  d88::WriteLe16(&record[4], static_cast<uint32_t>(count));
  d88::WriteLe16(&record[kDataLength], static_cast<uint32_t>(length));
  for (size_t i = kRecordHeaderSize; i < record.size(); ++i) {
    record[i] = fill >= 0 ? static_cast<uint8_t>(fill) : random->Byte();
  }
  return record;
}

// Sets the count of every record the walk lists to count.
void SetCounts(Disk* disk, const TrackWalk& walk, size_t count) {
  for (size_t position : walk.records) {
    d88::WriteLe16(&disk->body[position + kSectorCount],
                   static_cast<uint32_t>(count));
  }
}

// A sector's fill: one value throughout (a free sector), or -1 for bytes
// of a file.
int PickFill(Random* random) {
  switch (random->Below(6)) {
    case 0:
      return 0x00;
    case 1:
      return 0xE5;
    case 2:
      return 0xFF;
    case 3:
      return random->Byte();
    default:
      return -1;
  }
}

struct EntrySlot {
  Disk* disk = nullptr;
  size_t position = 0;  // of the entry's 16 bytes in disk->body
  uint8_t* bytes() const { return &disk->body[position]; }
};

class Model {
 public:
  // Reads input; false when an image file cannot be read as disks.
  bool Read(const FuzzInput& input) {
    flags_ = input.flags;
    edits_ = input.edits;
    files_.clear();
    scan_.clear();
    for (size_t f = 0; f < input.images.size() && f < 2; ++f) {
      ImageFile file;
      std::vector<size_t> visits;
      if (!ReadImageFile(input.images[f], kMaxDisks - scan_.size(), &file,
                         &visits)) {
        return false;
      }
      for (size_t visit : visits) scan_.push_back({f, visit});
      files_.push_back(std::move(file));
    }
    return !files_.empty();
  }

  FuzzInput Write() const {
    FuzzInput input;
    input.framed = true;
    input.flags = flags_;
    input.edits = edits_;
    for (const ImageFile& file : files_) {
      input.images.push_back(WriteImageFile(file));
    }
    return input;
  }

  size_t ByteSize() const {
    size_t size = kEditSize * edits_.size() + 32;
    for (const ImageFile& file : files_) {
      size += file.tail.size();
      for (const Disk& disk : file.disks)
        size += kHeaderSize + disk.body.size();
    }
    return size;
  }

  std::vector<ImageFile>& files() { return files_; }
  std::vector<Edit>& edits() { return edits_; }
  uint8_t& flags() { return flags_; }
  // The disks as the reader numbers them.
  const std::vector<DiskRef>& scan() const { return scan_; }
  Disk* ScanDisk(size_t index) {
    if (index >= scan_.size()) return nullptr;
    const DiskRef& ref = scan_[index];
    // A change that moved disks leaves the numbers stale until read back.
    if (ref.file >= files_.size() || ref.disk >= files_[ref.file].disks.size())
      return nullptr;
    return &files_[ref.file].disks[ref.disk];
  }

  std::vector<Disk*> AllDisks() {
    std::vector<Disk*> disks;
    for (ImageFile& file : files_) {
      for (Disk& disk : file.disks) disks.push_back(&disk);
    }
    return disks;
  }

  // The catalogue's 118 entries where Disk A's track 1 holds sectors 1 and
  // 2 whole within its bytes; empty otherwise.
  std::vector<EntrySlot> Catalogue() {
    std::vector<EntrySlot> slots;
    Disk* a = ScanDisk(0);
    if (a == nullptr) return slots;
    size_t data[2];
    for (int r = 1; r <= 2; ++r) {
      const int32_t length =
          Locate(*a, kCatalogueTrack, 0, 1, r, 3, &data[r - 1]);
      if (length < 0 || a->body.size() - data[r - 1] < kSectorSize)
        return slots;
    }
    for (int i = 0; i < kCatalogueEntries; ++i) {
      EntrySlot slot;
      slot.disk = a;
      slot.position =
          i < kEntriesInFirstSector
              ? data[0] + kCatalogueEntriesOffset +
                    kEntrySize * static_cast<size_t>(i)
              : data[1] +
                    kEntrySize * static_cast<size_t>(i - kEntriesInFirstSector);
      slots.push_back(slot);
    }
    return slots;
  }

 private:
  uint8_t flags_ = 0;
  std::vector<Edit> edits_;
  std::vector<ImageFile> files_;
  std::vector<DiskRef> scan_;
};

std::vector<int> EntriesInUse(const std::vector<EntrySlot>& slots) {
  std::vector<int> used;
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].bytes()[kEntrySectors] != 0)
      used.push_back(static_cast<int>(i));
  }
  return used;
}

// The positions of a run: track and sector of each of its sectors.
struct RunPosition {
  int track;
  int sector;
};

RunPosition NextPosition(RunPosition p) {
  if (p.sector == kLastSector) return {p.track + 1, kFirstSector};
  return {p.track, p.sector + 1};
}

// One round of changes to a model, as the harness's inputs call for.
class Mutation {
 public:
  Mutation(Model* model, Random* random, size_t max_size)
      : model_(*model),
        random_(*random),
        room_(std::min(max_size, kRoomForGrowth)) {}

  // Applies one change chosen at random; false when none applied.
  bool Apply() {
    struct Choice {
      bool (Mutation::*apply)();
      int weight;
    };
    // Past half the room, removals win: every run pays for every byte.
    const bool tight = model_.ByteSize() > room_ / 2;
    const Choice choices[] = {
        {&Mutation::MakeRunReadable, 10},
        {&Mutation::MakeRoom, 8},
        {&Mutation::ChangeEntryField, 10},
        {&Mutation::ChangeEntryName, 5},
        {&Mutation::CopyEntry, 4},
        {&Mutation::AddEntry, 5},
        {&Mutation::AliasDisk, 6},
        {&Mutation::ChangeSizeField, 3},
        {&Mutation::ChangeHeaderByte, 3},
        {&Mutation::ChangeTrackEntry, 5},
        {&Mutation::ChangeRecordId, 5},
        {&Mutation::ChangeRecordCount, 4},
        {&Mutation::ChangeDataLength, 4},
        {&Mutation::AddRecord, 3},
        {&Mutation::RemoveRecord, tight ? 12 : 2},
        {&Mutation::RepeatRecord, 2},
        {&Mutation::FillSector, 4},
        {&Mutation::AddTrack, tight ? 1 : 4},
        {&Mutation::CopyTrack, tight ? 1 : 3},
        {&Mutation::DropTrack, tight ? 12 : 2},
        {&Mutation::AppendDisk, tight ? 0 : 2},
        {&Mutation::RemoveDisk, tight ? 6 : 1},
        {&Mutation::SplitOrJoinFiles, 2},
        {&Mutation::RestoreCatalogue, 2},
        {&Mutation::AddEdit, kHarnessTakesEdits ? 8 : 0},
        {&Mutation::ChangeEdit, kHarnessTakesEdits ? 8 : 0},
        {&Mutation::RemoveEdit, kHarnessTakesEdits ? 3 : 0},
        {&Mutation::ChangeFlags, kHarnessTakesEdits ? 1 : 0},
    };
    int total = 0;
    for (const Choice& choice : choices) total += choice.weight;
    for (int attempt = 0; attempt < 16; ++attempt) {
      int pick = static_cast<int>(random_.Below(static_cast<size_t>(total)));
      for (const Choice& choice : choices) {
        if (pick < choice.weight) {
          if ((this->*choice.apply)()) return true;
          break;
        }
        pick -= choice.weight;
      }
    }
    return false;
  }

  // Makes every track's walk end inside its disk and short of the next
  // track's first record, as a put requires, by cutting counts or taking
  // tracks out of the table.
  void StraightenWalks() {
    for (Disk* disk : model_.AllDisks()) {
      struct Start {
        size_t position;
        int track;
      };
      std::vector<Start> starts;
      for (int t = 0; t < kTrackCount; ++t) {
        const size_t start = disk->TrackStart(t);
        if (start != kNowhere) starts.push_back({start, t});
      }
      std::sort(starts.begin(), starts.end(),
                [](const Start& a, const Start& b) {
                  return a.position < b.position;
                });
      for (size_t i = 0; i < starts.size(); ++i) {
        size_t limit = disk->body.size();
        for (size_t j = i + 1; j < starts.size(); ++j) {
          if (starts[j].position > starts[i].position) {
            limit = starts[j].position;
            break;
          }
        }
        std::vector<size_t> records;
        const bool inside = LookupWalk(*disk, starts[i].track, &records);
        size_t keep = 0;
        while (keep < records.size()) {
          const size_t at = records[keep];
          if (at + kRecordHeaderSize > limit) break;
          const size_t length = GetLe16(&disk->body[at + kDataLength]);
          if (at + kRecordHeaderSize + length > limit) break;
          ++keep;
        }
        if (inside && keep == records.size()) continue;
        if (keep == 0) {
          disk->tracks[starts[i].track] = {TrackEntry::kAbsent, 0};
          continue;
        }
        for (size_t k = 0; k < keep; ++k) {
          d88::WriteLe16(&disk->body[records[k] + kSectorCount],
                         static_cast<uint32_t>(keep));
        }
      }
    }
  }

  // Makes what the catalogue describes readable: the catalogue itself and
  // the run of every entry in use, as far as the room left allows. Most
  // rounds end with it, so that most inputs are layouts that get far.
  bool Repair() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (slots.empty()) return RestoreCatalogue();
    for (int index : EntriesInUse(slots)) {
      // Sectors going in before the catalogue move its bytes.
      slots = model_.Catalogue();
      if (slots.empty()) break;
      const EntrySlot& slot = slots[static_cast<size_t>(index)];
      if (!RunIsWhole(slot.bytes()) && !MakeEntryReadable(slot, -1)) break;
    }
    return true;
  }

 private:
  // Room left for new bytes, in whole sector records.
  size_t SectorBudget() const {
    const size_t size = model_.ByteSize();
    return size >= room_ ? 0 : (room_ - size) / kSectorRecordSize;
  }

  struct TrackRef {
    Disk* disk;
    int track;
  };

  std::vector<TrackRef> PresentTracks() {
    std::vector<TrackRef> tracks;
    for (Disk* disk : model_.AllDisks()) {
      for (int t = 0; t < kTrackCount; ++t) {
        if (disk->TrackStart(t) != kNowhere) tracks.push_back({disk, t});
      }
    }
    return tracks;
  }

  // A record of a present track, with the walk that lists it.
  struct PickedRecord {
    TrackRef track;
    TrackWalk walk;
    size_t index;
  };

  bool PickRecord(PickedRecord* picked) {
    const std::vector<TrackRef> tracks = PresentTracks();
    if (tracks.empty()) return false;
    picked->track = random_.Pick(tracks);
    picked->walk = WalkTrack(*picked->track.disk, picked->track.track);
    if (picked->walk.records.empty()) return false;
    picked->index = random_.Below(picked->walk.records.size());
    return true;
  }

  // Any disk of either file; null when there is none.
  Disk* PickDisk() {
    const std::vector<Disk*> disks = model_.AllDisks();
    return disks.empty() ? nullptr : random_.Pick(disks);
  }

  // A disk by the reader's number: mostly Disk A or B, or where a disk
  // repeats.
  size_t PickScanDisk() {
    const size_t count = model_.scan().size();
    if (count == 0) return 0;
    if (random_.OneIn(4)) return random_.Below(count);
    return random_.Below(std::min<size_t>(count, 3));
  }

  int PickTrack(const Disk* disk) {
    std::vector<int> present;
    if (disk != nullptr) {
      for (int t = 0; t < kTrackCount; ++t) {
        if (disk->TrackStart(t) != kNowhere) present.push_back(t);
      }
    }
    if (!present.empty() && random_.OneIn(2)) {
      const int t = random_.Pick(present);
      return random_.OneIn(3) ? std::min(kTrackCount - 1, t + 1) : t;
    }
    if (random_.OneIn(4)) return static_cast<int>(random_.Below(kTrackCount));
    return 2 + static_cast<int>(random_.Below(12));
  }

  // A track that disk lacks, where a few tries find one: runs placed there
  // share no sector with others.
  int PickFreshTrack(const Disk* disk) {
    int track = PickTrack(nullptr);
    for (int tries = 0;
         tries < 8 && disk != nullptr && disk->TrackStart(track) != kNowhere;
         ++tries) {
      track = PickTrack(nullptr);
    }
    return track;
  }

  // Makes sector r of track findable on disk with a whole sector of data;
  // fill (a value, or -1 for bytes of a file) is written into it when it is
  // made, or always when overwrite is set.
  bool EnsureSector(Disk* disk, int track, int r, int fill, bool overwrite) {
    if (track < 0 || track >= kTrackCount) return false;
    const int c = track / 2;
    const int h = track % 2;
    size_t data = 0;
    const int32_t length = Locate(*disk, track, c, h, r, 3, &data);
    if (length >= 0) {
      const size_t have = static_cast<size_t>(length);
      if (have < kSectorSize) {
        InsertBytes(disk, data + have, Bytes(kSectorSize - have, 0));
        d88::WriteLe16(&disk->body[data - kRecordHeaderSize + kDataLength],
                       kSectorSize);
        overwrite = true;
      }
      // A record whose data runs past the disk's bytes gets them.
      if (disk->body.size() - data < kSectorSize) {
        InsertBytes(disk, disk->body.size(),
                    Bytes(kSectorSize - (disk->body.size() - data), 0));
        overwrite = true;
      }
      if (overwrite) {
        for (size_t i = 0; i < kSectorSize; ++i) {
          disk->body[data + i] =
              fill >= 0 ? static_cast<uint8_t>(fill) : random_.Byte();
        }
      }
      return true;
    }
    const TrackWalk walk = WalkTrack(*disk, track);
    if (disk->TrackStart(track) == kNowhere) {
      disk->tracks[track] = {TrackEntry::kAt,
                             static_cast<uint32_t>(disk->body.size())};
      InsertBytes(disk, disk->body.size(),
                  RecordBytes(c, h, r, 3, 1, kSectorSize, fill, &random_),
                  track);
      return true;
    }
    const size_t count = walk.records.size() + 1;
    SetCounts(disk, walk, count);
    InsertBytes(disk, walk.end,
                RecordBytes(c, h, r, 3, count, kSectorSize, fill, &random_),
                walk.records.empty() ? track : -1);
    return true;
  }

  // --- The catalogue and its runs ---------------------------------------

  bool RunIsWhole(const uint8_t* entry) {
    const Disk* disk = model_.ScanDisk(entry[kEntryDisk]);
    if (disk == nullptr || entry[kEntrySector] < kFirstSector ||
        entry[kEntrySector] > kLastSector)
      return false;
    RunPosition p = {entry[kEntryTrack], entry[kEntrySector]};
    for (size_t i = 0; i < entry[kEntrySectors]; ++i) {
      if (!SectorIsWhole(*disk, p)) return false;
      p = NextPosition(p);
    }
    return true;
  }

  // Makes every sector of an entry's run readable, adding what is missing;
  // a run longer than the room left is cut to fit.
  bool MakeRunReadable() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (slots.empty()) return RestoreCatalogue();
    std::vector<int> used = EntriesInUse(slots);
    int index;
    if (used.empty() || random_.OneIn(6)) {
      index = static_cast<int>(random_.Below(slots.size()));
    } else {
      index = random_.Pick(used);
    }
    return MakeEntryReadable(slots[static_cast<size_t>(index)], -1);
  }

  bool MakeEntryReadable(const EntrySlot& slot, int fill) {
    uint8_t* entry = slot.bytes();
    Disk* disk = model_.ScanDisk(entry[kEntryDisk]);
    // A disk whose size hides every track cannot hold the run: another
    // one of the scan does.
    for (int tries = 0;
         tries < 4 && (disk == nullptr || disk->size_limit <= kHeaderSize);
         ++tries) {
      entry[kEntryDisk] = static_cast<uint8_t>(PickScanDisk());
      disk = model_.ScanDisk(entry[kEntryDisk]);
    }
    if (disk == nullptr || disk->size_limit <= kHeaderSize) return false;
    if (entry[kEntrySector] < kFirstSector ||
        entry[kEntrySector] > kLastSector) {
      entry[kEntrySector] =
          static_cast<uint8_t>(1 + random_.Below(kLastSector));
    }
    if (entry[kEntryTrack] >= kTrackCount) {
      entry[kEntryTrack] = static_cast<uint8_t>(PickTrack(disk));
    }
    size_t sectors = entry[kEntrySectors];
    if (sectors == 0) sectors = 1 + random_.Below(7);
    // Sectors already there cost nothing; a run whose missing sectors do
    // not fit the room left ends where they stop fitting.
    const size_t budget = disk->HoldsTracks() ? SectorBudget() : 0;
    size_t missing = 0;
    size_t fits = 0;
    RunPosition p = {entry[kEntryTrack], entry[kEntrySector]};
    for (; fits < sectors && p.track < kTrackCount; ++fits) {
      if (!SectorIsWhole(*disk, p) && ++missing > budget) break;
      p = NextPosition(p);
    }
    entry[kEntrySectors] = static_cast<uint8_t>(fits);
    // The slot's bytes move when sectors go in before them: the entry is
    // written first, then the sectors.
    p = {entry[kEntryTrack], entry[kEntrySector]};
    for (size_t i = 0; i < fits; ++i) {
      EnsureSector(disk, p.track, p.sector, fill, false);
      p = NextPosition(p);
    }
    return true;
  }

  static bool SectorIsWhole(const Disk& disk, RunPosition p) {
    size_t data = 0;
    const int32_t length =
        Locate(disk, p.track, p.track / 2, p.track % 2, p.sector, 3, &data);
    return length >= static_cast<int32_t>(kSectorSize) &&
           disk.body.size() - data >= kSectorSize;
  }

  // Free sectors (one value throughout) after an entry's run, for it to
  // grow into, or a track of them elsewhere, for a file to move to.
  bool MakeRoom() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    const std::vector<int> used = EntriesInUse(slots);
    if (used.empty()) return FreeTrack(model_.ScanDisk(PickScanDisk()));
    return MakeRoomFor(random_.Pick(used), random_.OneIn(2),
                       1 + random_.Below(5));
  }

  // Room for entry index to grow: free sectors right after its run, or a
  // free track on its disk or another for it to move to.
  bool MakeRoomFor(int index, bool after_run, size_t sectors) {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (index < 0 || static_cast<size_t>(index) >= slots.size()) return false;
    const uint8_t* entry = slots[static_cast<size_t>(index)].bytes();
    Disk* disk = model_.ScanDisk(entry[kEntryDisk]);
    if (disk == nullptr) return false;
    if (!after_run) {
      return FreeTrack(random_.OneIn(3) ? model_.ScanDisk(PickScanDisk())
                                        : disk);
    }
    if (entry[kEntrySector] < kFirstSector || entry[kEntrySector] > kLastSector)
      return false;
    RunPosition p = {entry[kEntryTrack], entry[kEntrySector]};
    for (size_t i = 0; i < entry[kEntrySectors]; ++i) p = NextPosition(p);
    sectors = std::min(sectors, SectorBudget());
    const int fill = PickFreeFill();
    for (size_t i = 0; i < sectors && p.track < kTrackCount; ++i) {
      EnsureSector(disk, p.track, p.sector, fill, true);
      p = NextPosition(p);
    }
    return sectors > 0;
  }

  // Five free sectors on a track of disk that was absent, where there is
  // one.
  bool FreeTrack(Disk* disk) {
    if (disk == nullptr || SectorBudget() < kLastSector) return false;
    const int track = PickFreshTrack(disk);
    const int fill = PickFreeFill();
    for (int r = kFirstSector; r <= kLastSector; ++r) {
      EnsureSector(disk, track, r, fill, true);
    }
    return true;
  }

  int PickFreeFill() { return random_.OneIn(3) ? random_.Byte() : 0; }

  bool ChangeEntryField() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (slots.empty()) return false;
    const std::vector<int> used = EntriesInUse(slots);
    const int index = !used.empty() && !random_.OneIn(5)
                          ? random_.Pick(used)
                          : static_cast<int>(random_.Below(slots.size()));
    uint8_t* entry = slots[static_cast<size_t>(index)].bytes();
    const size_t disks = model_.scan().size();
    switch (random_.Below(5)) {
      case 0:  // disk
        entry[kEntryDisk] =
            random_.OneIn(4)
                ? random_.Byte()
                : static_cast<uint8_t>(random_.Among<size_t>(
                      {0, 1, 2, 3, disks - 1, disks, 63, 64, 255}));
        break;
      case 1: {  // track
        entry[kEntryTrack] = static_cast<uint8_t>(random_.Among<int>(
            {PickTrack(model_.ScanDisk(entry[kEntryDisk])),
             entry[kEntryTrack] + 1, entry[kEntryTrack] - 1, 0, kCatalogueTrack,
             kTrackCount - 1, kTrackCount, 255}));
        if (!used.empty() && random_.OneIn(4)) {
          entry[kEntryTrack] = slots[static_cast<size_t>(random_.Pick(used))]
                                   .bytes()[kEntryTrack];
        }
        break;
      }
      case 2:  // sector
        entry[kEntrySector] = static_cast<uint8_t>(
            random_.Among<int>({1, 2, 3, 4, 5, 0, 6, 255}));
        break;
      case 3: {  // size
        const int to_end = kLastSector + 1 - entry[kEntrySector];
        entry[kEntrySectors] = static_cast<uint8_t>(random_.Among<int>(
            {1, 2, to_end, to_end + 1,
             to_end + static_cast<int>(random_.Below(6)),
             entry[kEntrySectors] + 1, entry[kEntrySectors] - 1, 0, 255,
             random_.Byte()}));
        break;
      }
      default:  // the unused bytes
        entry[9 + random_.Below(3)] = random_.Byte();
        break;
    }
    return true;
  }

  bool ChangeEntryName() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (slots.empty()) return false;
    const std::vector<int> used = EntriesInUse(slots);
    const int index = !used.empty() && !random_.OneIn(5)
                          ? random_.Pick(used)
                          : static_cast<int>(random_.Below(slots.size()));
    uint8_t* entry = slots[static_cast<size_t>(index)].bytes();
    if (used.size() >= 2 && random_.OneIn(4)) {
      // Another entry's name, or that name in the other case.
      const uint8_t* other =
          slots[static_cast<size_t>(random_.Pick(used))].bytes();
      std::memcpy(entry, other, 9);
      if (random_.OneIn(2)) {
        for (int i = 0; i < 9; ++i) {
          const uint8_t upper = entry[i] & ~0x20;
          if (upper >= 'A' && upper <= 'Z') entry[i] ^= 0x20;
        }
      }
      return true;
    }
    const std::string name = PickName(&random_);
    std::memset(entry, ' ', 9);
    std::memcpy(entry, name.data(), std::min<size_t>(name.size(), 9));
    return true;
  }

  // Copies, swaps or empties entries.
  bool CopyEntry() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (slots.empty()) return false;
    const std::vector<int> used = EntriesInUse(slots);
    uint8_t* to = slots[random_.Below(slots.size())].bytes();
    uint8_t* from =
        slots[used.empty() ? random_.Below(slots.size())
                           : static_cast<size_t>(random_.Pick(used))]
            .bytes();
    uint8_t copy[kEntrySize];
    std::memcpy(copy, from, kEntrySize);
    switch (random_.Below(3)) {
      case 0:
        std::memcpy(to, copy, kEntrySize);
        break;
      case 1:
        std::memcpy(from, to, kEntrySize);
        std::memcpy(to, copy, kEntrySize);
        break;
      default:
        std::memset(to, random_.OneIn(2) ? 0 : ' ', kEntrySize);
        break;
    }
    return true;
  }

  // A new entry in an unused slot, with a readable run of its own.
  bool AddEntry() {
    std::vector<EntrySlot> slots = model_.Catalogue();
    if (slots.empty()) return RestoreCatalogue();
    std::vector<int> unused;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].bytes()[kEntrySectors] == 0)
        unused.push_back(static_cast<int>(i));
    }
    if (unused.empty()) return false;
    // Low slots mostly: a catalogue whose entries in use are few and early
    // is the common case.
    const size_t pick = random_.OneIn(2)
                            ? random_.Below(std::min<size_t>(unused.size(), 8))
                            : random_.Below(unused.size());
    const EntrySlot& slot = slots[static_cast<size_t>(unused[pick])];
    uint8_t* entry = slot.bytes();
    const size_t disk = PickScanDisk();
    const std::string name = PickName(&random_);
    std::memset(entry, ' ', 9);
    std::memcpy(entry, name.data(), std::min<size_t>(name.size(), 9));
    entry[9] = entry[10] = entry[11] = 0;
    entry[kEntryTrack] =
        static_cast<uint8_t>(PickFreshTrack(model_.ScanDisk(disk)));
    entry[kEntrySector] = static_cast<uint8_t>(1 + random_.Below(kLastSector));
    entry[kEntrySectors] =
        static_cast<uint8_t>(1 + random_.Below(random_.OneIn(3) ? 12 : 4));
    entry[kEntryDisk] = static_cast<uint8_t>(disk);
    return MakeEntryReadable(slot, -1);
  }

  // Makes a disk of the first file end where an earlier one starts, so that
  // the scan finds that one again (two disks sharing bytes), and points an
  // entry at the repeat.
  bool AliasDisk() {
    ImageFile& file = model_.files()[0];
    if (file.disks.size() < 2) return AppendDisk();
    const size_t from = 1 + random_.Below(file.disks.size() - 1);
    Disk& disk = file.disks[from];
    disk.size_kind = Disk::kLink;
    disk.link = random_.OneIn(4) ? random_.Below(from + 1) : 0;
    std::vector<EntrySlot> slots = model_.Catalogue();
    const std::vector<int> used = EntriesInUse(slots);
    if (used.empty()) return true;
    // After the change, disk `from` is followed by `link` again: the
    // reader's number of that repeat is from + 1 for the first file's
    // disks in order.
    uint8_t* entry = slots[static_cast<size_t>(random_.Pick(used))].bytes();
    entry[kEntryDisk] = static_cast<uint8_t>(
        from + 1 + (random_.OneIn(4) ? from + 1 - disk.link : 0));
    return true;
  }

  // --- Disk headers -----------------------------------------------------

  bool ChangeSizeField() {
    std::vector<ImageFile>& files = model_.files();
    ImageFile& file = files[random_.Below(files.size())];
    if (file.disks.empty()) return false;
    const size_t index = random_.Below(file.disks.size());
    Disk& disk = file.disks[index];
    const uint32_t size = static_cast<uint32_t>(kHeaderSize + disk.body.size());
    switch (random_.Below(4)) {
      case 0:
        disk.size_kind = Disk::kNext;
        break;
      case 1:
        disk.size_kind = Disk::kLink;
        disk.link = random_.Below(file.disks.size());
        break;
      default: {
        disk.size_kind = Disk::kRawSize;
        disk.raw_size = random_.Among<uint32_t>(
            {0, kHeaderSize, kHeaderSize - 1, size + 1, size - 1, size * 2,
             0x7FFFFFFF, 0xFFFFFFFF, 0x80000000, 0u - size, random_.Next()});
        break;
      }
    }
    return true;
  }

  // Media type, write protection or name.
  bool ChangeHeaderByte() {
    Disk* disk = PickDisk();
    if (disk == nullptr) return false;
    switch (random_.Below(3)) {
      case 0:
        disk->header[0x1B] = random_.Among<uint8_t>(
            {0x00, 0x10, 0x20, 0x30, 0x40, random_.Byte()});
        break;
      case 1:
        disk->header[0x1A] =
            random_.Among<uint8_t>({0x00, 0x10, random_.Byte()});
        break;
      default:
        disk->header[random_.Below(17)] = random_.Byte();
        break;
    }
    return true;
  }

  bool ChangeTrackEntry() {
    Disk* disk = PickDisk();
    if (disk == nullptr) return false;
    const int track = PickTrack(disk);
    TrackEntry& entry = disk->tracks[track];
    const uint32_t body = static_cast<uint32_t>(disk->body.size());
    const uint32_t size = kHeaderSize + body;
    switch (random_.Below(7)) {
      case 0:
        entry = {TrackEntry::kAbsent, 0};
        break;
      case 1:  // equal to the size, or just past it
        entry = random_.OneIn(2) ? TrackEntry{TrackEntry::kAt, body}
                                 : TrackEntry{TrackEntry::kRaw, size + 1};
        break;
      case 2: {  // where another track starts, or into one of its records
        const std::vector<TrackRef> tracks = PresentTracks();
        std::vector<size_t> places;
        for (const TrackRef& other : tracks) {
          if (other.disk != disk) continue;
          const TrackWalk walk = WalkTrack(*disk, other.track);
          for (size_t record : walk.records) {
            places.push_back(record);
            places.push_back(record + kRecordHeaderSize);
          }
        }
        if (places.empty()) return false;
        entry = {TrackEntry::kAt, static_cast<uint32_t>(random_.Pick(places))};
        break;
      }
      case 3:  // negative, or into the header
        entry = {
            TrackEntry::kRaw,
            random_.Among<uint32_t>({0xFFFFFFFF, 0x80000000, 0u - kHeaderSize,
                                     1, kHeaderSize - 16, 0x7FFFFFFF})};
        break;
      case 4:
        entry = {TrackEntry::kAt,
                 static_cast<uint32_t>(random_.Below(body + 1))};
        break;
      case 5:  // the same start as another track
        entry = disk->tracks[PickTrack(disk)];
        break;
      default:
        if (entry.kind != TrackEntry::kAt) return false;
        entry.value = std::min<uint32_t>(body, entry.value + 16);
        break;
    }
    return true;
  }

  // --- Records ----------------------------------------------------------

  bool ChangeRecordId() {
    PickedRecord picked;
    if (!PickRecord(&picked)) return false;
    auto& [track, walk, index] = picked;
    uint8_t* header = &track.disk->body[walk.records[index]];
    switch (random_.Below(5)) {
      case 0:  // as the file layout reads it
        header[0] = static_cast<uint8_t>(track.track / 2);
        header[1] = static_cast<uint8_t>(track.track % 2);
        header[3] = 3;
        break;
      case 1: {  // another record's R: a duplicate ID
        const uint8_t* other = &track.disk->body[random_.Pick(walk.records)];
        header[2] = other[2];
        break;
      }
      case 2:
        header[2] =
            static_cast<uint8_t>(header[2] + (random_.OneIn(2) ? 1 : -1));
        break;
      case 3:
        header[3] =
            static_cast<uint8_t>(random_.Below(random_.OneIn(4) ? 256 : 8));
        break;
      default:
        header[random_.Below(4)] = random_.Byte();
        break;
    }
    return true;
  }

  bool ChangeRecordCount() {
    PickedRecord picked;
    if (!PickRecord(&picked)) return false;
    auto& [track, walk, index] = picked;
    const size_t n = walk.records.size();
    const uint32_t count = random_.Among<uint32_t>(
        {0, 1, static_cast<uint32_t>(n), static_cast<uint32_t>(n + 1),
         static_cast<uint32_t>(n - 1), static_cast<uint32_t>(index + 1), 65535,
         random_.Next() & 0xFFFF});
    if (random_.OneIn(3)) {
      SetCounts(track.disk, walk, count);
    } else {
      d88::WriteLe16(&track.disk->body[walk.records[index] + kSectorCount],
                     count);
    }
    return true;
  }

  // The data length field alone, or the record's data with it.
  bool ChangeDataLength() {
    PickedRecord picked;
    if (!PickRecord(&picked)) return false;
    auto& [track, walk, index] = picked;
    const size_t position = walk.records[index];
    const size_t old_length =
        GetLe16(&track.disk->body[position + kDataLength]);
    uint32_t length = random_.Among<uint32_t>(
        {0, 128, 256, 512, 1023, 1024, 1025, 2048,
         static_cast<uint32_t>(old_length + 16), random_.Next() & 0xFFFF});
    if (random_.OneIn(2)) {
      d88::WriteLe16(&track.disk->body[position + kDataLength], length);
      return true;
    }
    length = std::min<uint32_t>(length, 4096);
    const size_t data = position + kRecordHeaderSize;
    if (length > old_length) {
      if ((length - old_length) / kSectorRecordSize >= SectorBudget() + 1)
        return false;
      InsertBytes(track.disk, data + old_length,
                  Bytes(length - old_length, random_.Byte()));
    } else {
      EraseBytes(track.disk, data + length, old_length - length);
    }
    d88::WriteLe16(&track.disk->body[position + kDataLength], length);
    return true;
  }

  bool AddRecord() {
    if (SectorBudget() == 0) return false;
    const std::vector<TrackRef> tracks = PresentTracks();
    if (tracks.empty()) return false;
    const TrackRef track = random_.Pick(tracks);
    const TrackWalk walk = WalkTrack(*track.disk, track.track);
    const size_t count = walk.records.size() + 1;
    const size_t at = random_.Below(count);
    const size_t position =
        at < walk.records.size() ? walk.records[at] : walk.end;
    const int r = random_.OneIn(4)
                      ? random_.Byte()
                      : 1 + static_cast<int>(random_.Below(kLastSector));
    if (random_.OneIn(2)) SetCounts(track.disk, walk, count);
    const size_t length = random_.OneIn(4) ? random_.Below(1100) : kSectorSize;
    InsertBytes(track.disk, position,
                RecordBytes(track.track / 2, track.track % 2, r, 3, count,
                            length, PickFill(&random_), &random_),
                at == 0 ? track.track : -1);
    return true;
  }

  bool RemoveRecord() {
    PickedRecord picked;
    if (!PickRecord(&picked)) return false;
    auto& [track, walk, index] = picked;
    const size_t position = walk.records[index];
    const size_t size =
        kRecordHeaderSize + GetLe16(&track.disk->body[position + kDataLength]);
    TrackWalk rest = walk;
    rest.records.erase(rest.records.begin() + static_cast<ptrdiff_t>(index));
    if (random_.OneIn(2)) SetCounts(track.disk, rest, rest.records.size());
    // Records after the removed one move down by its size.
    EraseBytes(track.disk, position, size);
    return true;
  }

  bool RepeatRecord() {
    PickedRecord picked;
    if (!PickRecord(&picked)) return false;
    auto& [track, walk, index] = picked;
    const size_t position = walk.records[index];
    const size_t size =
        kRecordHeaderSize + GetLe16(&track.disk->body[position + kDataLength]);
    if (size / kSectorRecordSize > SectorBudget()) return false;
    const Bytes copy(
        track.disk->body.begin() + static_cast<ptrdiff_t>(position),
        track.disk->body.begin() + static_cast<ptrdiff_t>(position + size));
    SetCounts(track.disk, walk, walk.records.size() + 1);
    InsertBytes(track.disk, position + size, copy);
    d88::WriteLe16(&track.disk->body[position + size + kSectorCount],
                   static_cast<uint32_t>(walk.records.size() + 1));
    return true;
  }

  // One value throughout (a free sector), a file's bytes, or a copy of
  // another sector.
  bool FillSector() {
    PickedRecord picked;
    if (!PickRecord(&picked)) return false;
    auto& [track, walk, index] = picked;
    Bytes& body = track.disk->body;
    const size_t data = walk.records[index] + kRecordHeaderSize;
    const size_t length = GetLe16(&body[data - 2]);
    if (random_.OneIn(4)) {
      const size_t from = random_.Pick(walk.records) + kRecordHeaderSize;
      const size_t n = std::min<size_t>(length, GetLe16(&body[from - 2]));
      std::memmove(&body[data], &body[from], n);
      return true;
    }
    const int fill = PickFill(&random_);
    for (size_t i = 0; i < length; ++i) {
      body[data + i] = fill >= 0 ? static_cast<uint8_t>(fill) : random_.Byte();
    }
    if (fill >= 0 && length > 0 && random_.OneIn(3)) {
      body[data + random_.Below(length)] ^= 1;  // all but one byte
    }
    return true;
  }

  // --- Tracks -----------------------------------------------------------

  bool AddTrack() {
    Disk* disk = model_.ScanDisk(PickScanDisk());
    if (disk == nullptr) return false;
    const size_t budget = SectorBudget();
    if (budget == 0) return false;
    const int track = PickTrack(nullptr);
    disk->tracks[track] = {TrackEntry::kAbsent, 0};
    const int fill = PickFill(&random_);
    const size_t sectors =
        std::min<size_t>(1 + random_.Below(kLastSector), budget);
    int r = 1 + static_cast<int>(random_.Below(kLastSector + 1 - sectors));
    for (size_t i = 0; i < sectors; ++i)
      EnsureSector(disk, track, r++, fill, true);
    return true;
  }

  bool CopyTrack() {
    const std::vector<TrackRef> tracks = PresentTracks();
    if (tracks.empty()) return false;
    const TrackRef from = random_.Pick(tracks);
    const TrackWalk walk = WalkTrack(*from.disk, from.track);
    if (walk.records.empty()) return false;
    const Bytes bytes(
        from.disk->body.begin() + static_cast<ptrdiff_t>(walk.records[0]),
        from.disk->body.begin() + static_cast<ptrdiff_t>(walk.end));
    if (bytes.size() / kSectorRecordSize > SectorBudget()) return false;
    Disk* to = PickDisk();
    const int track = random_.OneIn(2) ? from.track : PickTrack(nullptr);
    to->tracks[track] = {TrackEntry::kAt,
                         static_cast<uint32_t>(to->body.size())};
    InsertBytes(to, to->body.size(), bytes, track);
    return true;
  }

  // Takes a track out of the table, and often its bytes out of the disk
  // when nothing else starts inside them.
  bool DropTrack() {
    const std::vector<TrackRef> tracks = PresentTracks();
    if (tracks.empty()) return false;
    const TrackRef track = random_.Pick(tracks);
    const TrackWalk walk = WalkTrack(*track.disk, track.track);
    track.disk->tracks[track.track] = {TrackEntry::kAbsent, 0};
    if (walk.records.empty() || random_.OneIn(4)) return true;
    const size_t start = walk.records[0];
    for (const TrackEntry& other : track.disk->tracks) {
      if (other.kind == TrackEntry::kAt && other.value >= start &&
          other.value < walk.end) {
        return true;
      }
    }
    EraseBytes(track.disk, start, walk.end - start);
    return true;
  }

  // --- Disks and files --------------------------------------------------

  bool AppendDisk() {
    std::vector<ImageFile>& files = model_.files();
    ImageFile& file = files[random_.OneIn(4) ? random_.Below(files.size()) : 0];
    Disk disk;
    disk.header.assign(kHeaderSize, 0);
    const char* names[] = {"DISK B", "DISK C", "", "ALIAS"};
    const char* name = names[random_.Below(4)];
    std::memcpy(disk.header.data(), name, std::strlen(name));
    disk.header[0x1B] = random_.OneIn(2) ? 0x00 : 0x10;
    if (!file.disks.empty() && file.disks.back().size_kind != Disk::kNext &&
        random_.OneIn(2)) {
      file.disks.back().size_kind = Disk::kNext;
    }
    file.tail.clear();
    file.disks.push_back(std::move(disk));
    if (random_.OneIn(2) && SectorBudget() > 0) {
      Disk* added = &file.disks.back();
      const int track = PickTrack(nullptr);
      const int fill = PickFill(&random_);
      const size_t sectors =
          std::min<size_t>(1 + random_.Below(kLastSector), SectorBudget());
      for (size_t r = 1; r <= sectors; ++r) {
        EnsureSector(added, track, static_cast<int>(r), fill, true);
      }
    }
    return true;
  }

  bool RemoveDisk() {
    std::vector<ImageFile>& files = model_.files();
    ImageFile& file = files[random_.Below(files.size())];
    const size_t first = &file == &files[0] ? 1 : 0;
    if (file.disks.size() <= first) return false;
    const size_t index = first + random_.Below(file.disks.size() - first);
    file.disks.erase(file.disks.begin() + static_cast<ptrdiff_t>(index));
    for (Disk& disk : file.disks) {
      if (disk.size_kind != Disk::kLink) continue;
      if (disk.link == index) disk.size_kind = Disk::kNext;
      if (disk.link > index) --disk.link;
    }
    return true;
  }

  // One file becomes two at a disk boundary, or two become one.
  bool SplitOrJoinFiles() {
    std::vector<ImageFile>& files = model_.files();
    if (files.size() == 2) {
      ImageFile second = std::move(files[1]);
      files.pop_back();
      ImageFile& first = files[0];
      const size_t base = first.disks.size();
      if (!first.disks.empty() &&
          first.disks.back().size_kind == Disk::kRawSize)
        first.disks.back().size_kind = Disk::kNext;
      first.tail.clear();
      for (Disk& disk : second.disks) {
        if (disk.size_kind == Disk::kLink) disk.link += base;
        first.disks.push_back(std::move(disk));
      }
      first.tail = std::move(second.tail);
      return true;
    }
    ImageFile& first = files[0];
    if (first.disks.size() < 2) return false;
    const size_t at = 1 + random_.Below(first.disks.size() - 1);
    ImageFile second;
    for (size_t i = at; i < first.disks.size(); ++i) {
      Disk disk = std::move(first.disks[i]);
      if (disk.size_kind == Disk::kLink) {
        if (disk.link >= at) {
          disk.link -= at;
        } else {
          disk.size_kind = Disk::kNext;
        }
      }
      second.disks.push_back(std::move(disk));
    }
    first.disks.resize(at);
    second.tail = std::move(first.tail);
    first.tail.clear();
    Disk& last = first.disks.back();
    if (last.size_kind == Disk::kLink && last.link >= at)
      last.size_kind = Disk::kNext;
    files.push_back(std::move(second));
    return true;
  }

  // Gives Disk A a readable catalogue track when it has none, keeping the
  // bytes of sectors 1 and 2 that are there.
  bool RestoreCatalogue() {
    if (SectorBudget() < 2) return false;
    if (model_.files()[0].disks.empty()) return AppendDisk();
    Disk* a = &model_.files()[0].disks[0];
    EnsureSector(a, kCatalogueTrack, 1, 0, false);
    EnsureSector(a, kCatalogueTrack, 2, 0, false);
    if (model_.scan().size() < 2) AppendDisk();
    return true;
  }

  // --- The put's edits --------------------------------------------------

  void PickEditTarget(Edit* edit) {
    std::vector<EntrySlot> slots = model_.Catalogue();
    const std::vector<int> used = EntriesInUse(slots);
    edit->entry = !used.empty() && !random_.OneIn(8)
                      ? static_cast<uint8_t>(random_.Pick(used))
                      : random_.Byte();
  }

  uint16_t PickAmount(EditKind kind) {
    const uint32_t k = static_cast<uint32_t>(random_.Below(12));
    switch (kind) {
      case EditKind::kChange:
        return static_cast<uint16_t>(random_.Next());
      case EditKind::kShorten: {
        return static_cast<uint16_t>(random_.Among<uint32_t>(
            {1, 1023, 1024, 1025, 1024 * k, random_.Next() & 0x1FFF}));
      }
      default: {
        // Mostly a sector or three: enough to leave its run, little enough
        // for a free run to take.
        if (!random_.OneIn(3)) {
          return static_cast<uint16_t>(1 + random_.Below(3 * 1024));
        }
        return static_cast<uint16_t>(
            random_.Among<uint32_t>({0, 1, 1023, 1024, 1025, 1024 * k,
                                     1024 * k + 1, random_.Next() & 0xFFFF}));
      }
    }
  }

  // A put with few edits is one that a single refusal does not spoil.
  static constexpr size_t kFewEdits = 6;

  bool AddEdit() {
    if (model_.edits().size() >= kFewEdits) return ChangeEdit();
    Edit edit;
    // Growth most: it moves files and extends runs.
    const EditKind kinds[] = {EditKind::kGrow,    EditKind::kGrow,
                              EditKind::kGrow,    EditKind::kChange,
                              EditKind::kShorten, EditKind::kAdd,
                              EditKind::kDelete,  EditKind::kRename};
    const EditKind kind = kinds[random_.Below(8)];
    edit.kind = static_cast<uint8_t>(kind);
    if ((kind == EditKind::kDelete || kind == EditKind::kRename) &&
        random_.OneIn(2))
      edit.kind |= kByName;
    PickEditTarget(&edit);
    edit.amount = PickAmount(kind);
    edit.value = random_.Byte();
    edit.SetName(PickName(&random_, kind == EditKind::kAdd ? 2 : 3));
    if (kind == EditKind::kGrow) RoomForGrowth(edit);
    std::vector<Edit>& edits = model_.edits();
    edits.insert(
        edits.begin() + static_cast<ptrdiff_t>(random_.Below(edits.size() + 1)),
        edit);
    return true;
  }

  // Free sectors for a grown file: after its run, to extend into, or a
  // free track, to move to.
  void RoomForGrowth(const Edit& edit) {
    MakeRoomFor(edit.Entry(), random_.OneIn(2),
                edit.amount / kSectorSize + 1 + random_.Below(2));
  }

  bool ChangeEdit() {
    std::vector<Edit>& edits = model_.edits();
    if (edits.empty()) return AddEdit();
    Edit& edit = edits[random_.Below(edits.size())];
    switch (random_.Below(6)) {
      case 0:
        edit.kind = static_cast<uint8_t>(random_.Below(kEditKinds)) |
                    (random_.OneIn(4) ? kByName : 0);
        break;
      case 1:
        PickEditTarget(&edit);
        break;
      case 2:
        edit.amount = PickAmount(edit.Kind());
        break;
      case 3:
        edit.value = random_.Byte();
        break;
      case 4:
        edit.SetName(PickName(&random_));
        break;
      default:
        edit.name_size = static_cast<uint8_t>(random_.Below(kEditNameSize + 3));
        break;
    }
    if (edit.Known() && edit.Kind() == EditKind::kGrow && random_.OneIn(2)) {
      RoomForGrowth(edit);
    }
    return true;
  }

  bool RemoveEdit() {
    std::vector<Edit>& edits = model_.edits();
    if (edits.empty()) return false;
    edits.erase(edits.begin() +
                static_cast<ptrdiff_t>(random_.Below(edits.size())));
    return true;
  }

  bool ChangeFlags() {
    model_.flags() ^= kIgnoreWriteProtect;
    return true;
  }

  Model& model_;
  Random& random_;
  size_t room_;  // the size up to which changes add bytes
};

// Copies out into data when it fits and differs; returns its size, or 0.
size_t Deliver(const Bytes& out, uint8_t* data, size_t size, size_t max_size) {
  if (out.empty() || out.size() > max_size) return 0;
  if (out.size() == size && std::memcmp(out.data(), data, size) == 0) return 0;
  std::memcpy(data, out.data(), out.size());
  return out.size();
}

size_t MutateStructure(uint8_t* data, size_t size, size_t max_size,
                       Random* random) {
  FuzzInput input = FuzzInput::Parse(data, size);
  Model model;
  if (!model.Read(input)) return 0;
  const size_t steps = 1 + random->Below(3);
  for (size_t step = 0; step < steps; ++step) {
    Mutation mutation(&model, random, max_size);
    if (!mutation.Apply()) break;
    // Read back what was written, so that the next step sees the disks as
    // the reader will; a layout only bytes can describe ends the round.
    input = model.Write();
    Model again;
    if (!again.Read(input)) break;
    model = std::move(again);
  }
  if (!random->OneIn(8)) {
    Mutation repair(&model, random, max_size);
    // A put refuses a layout whose walks share records or leave their
    // disk before it looks at any file.
    if (kHarnessTakesEdits && !random->OneIn(4)) repair.StraightenWalks();
    repair.Repair();
    input = model.Write();
  }
  return Deliver(input.Frame(), data, size, max_size);
}

}  // namespace

}  // namespace d88fuzz

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size,
                                          size_t max_size, unsigned int seed) {
  using namespace d88fuzz;
  if (PlainOnly()) return LLVMFuzzerMutate(data, size, max_size);
  Random random(seed);
  // Some byte mutations always: they reach what no structure describes.
  if (!random.OneIn(16)) {
    const size_t mutated = MutateStructure(data, size, max_size, &random);
    if (mutated > 0) return mutated;
  }
  return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" size_t LLVMFuzzerCustomCrossOver(const uint8_t* data1, size_t size1,
                                            const uint8_t* data2, size_t size2,
                                            uint8_t* out, size_t max_out_size,
                                            unsigned int seed) {
  using namespace d88fuzz;
  // Returning nothing makes libFuzzer choose another mutation: with the
  // mutator off, that is its own, whose cross-over is among them.
  if (PlainOnly()) return 0;
  Random random(seed);
  Model first;
  Model second;
  if (!first.Read(FuzzInput::Parse(data1, size1)) ||
      !second.Read(FuzzInput::Parse(data2, size2))) {
    return 0;
  }
  switch (random.Below(4)) {
    case 0: {  // entries
      std::vector<EntrySlot> to = first.Catalogue();
      std::vector<EntrySlot> from = second.Catalogue();
      if (to.empty() || from.empty()) return 0;
      const std::vector<int> used = EntriesInUse(from);
      const size_t count = 1 + random.Below(4);
      for (size_t i = 0; i < count; ++i) {
        const size_t source = used.empty()
                                  ? random.Below(from.size())
                                  : static_cast<size_t>(random.Pick(used));
        const size_t target =
            random.OneIn(2) ? source : random.Below(to.size());
        std::memcpy(to[target].bytes(), from[source].bytes(), kEntrySize);
      }
      break;
    }
    case 1: {  // a track
      std::vector<Disk*> sources = second.AllDisks();
      std::vector<Disk*> targets = first.AllDisks();
      if (sources.empty() || targets.empty()) return 0;
      const Disk* source = random.Pick(sources);
      std::vector<int> present;
      for (int t = 0; t < kTrackCount; ++t) {
        if (source->TrackStart(t) != kNowhere) present.push_back(t);
      }
      if (present.empty()) return 0;
      const int track = random.Pick(present);
      const TrackWalk walk = WalkTrack(*source, track);
      if (walk.records.empty()) return 0;
      Disk* target = random.Pick(targets);
      const Bytes bytes(
          source->body.begin() + static_cast<ptrdiff_t>(walk.records[0]),
          source->body.begin() + static_cast<ptrdiff_t>(walk.end));
      target->tracks[track] = {TrackEntry::kAt,
                               static_cast<uint32_t>(target->body.size())};
      InsertBytes(target, target->body.size(), bytes, track);
      break;
    }
    case 2: {  // a disk
      std::vector<ImageFile>& files = second.files();
      const ImageFile& file = files[random.Below(files.size())];
      if (file.disks.empty()) return 0;
      Disk disk = file.disks[random.Below(file.disks.size())];
      disk.size_kind = Disk::kNext;
      ImageFile& into = first.files()[random.Below(first.files().size())];
      into.tail.clear();
      const size_t at = random.Below(into.disks.size() + 1);
      into.disks.insert(into.disks.begin() + static_cast<ptrdiff_t>(at),
                        std::move(disk));
      for (size_t i = 0; i < into.disks.size(); ++i) {
        Disk& other = into.disks[i];
        if (i != at && other.size_kind == Disk::kLink && other.link >= at)
          ++other.link;
      }
      break;
    }
    default: {  // edits: the first's, then the second's
      std::vector<Edit>& edits = first.edits();
      const std::vector<Edit>& others = second.edits();
      if (others.empty()) return 0;
      edits.resize(random.Below(edits.size() + 1));
      edits.insert(
          edits.end(),
          others.begin() + static_cast<ptrdiff_t>(random.Below(others.size())),
          others.end());
      if (edits.size() > kMaxEdits) edits.resize(kMaxEdits);
      break;
    }
  }
  if (!random.OneIn(4)) {
    // Read back first: the disks may have moved.
    Model repaired;
    if (repaired.Read(first.Write())) {
      Mutation repair(&repaired, &random, max_out_size);
      repair.Repair();
      first = std::move(repaired);
    }
  }
  const Bytes result = first.Write().Frame();
  if (result.size() > max_out_size) return 0;
  std::memcpy(out, result.data(), result.size());
  return result.size();
}
