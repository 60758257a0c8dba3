// SPDX-License-Identifier: MIT

// d88put [OPTION]... IMAGE...: writes files edited after d88extract back
// into their catalogue entries of a two-disk D88 image, and adds, deletes
// and renames entries, all or nothing.

#include <cstdio>
#include <iterator>

#include "tool/command_line.h"
#include "tool/edit_plan.h"
#include "tool/messages.h"
#include "tool/program.h"
#include "tool/put.h"
#include "tool/selection.h"
#include "tool/text_out.h"

namespace {

// The English help text. Both it and kHelpJapanese go to AnswerHelpOrVersion, which is also told
// whether --help rather than --version was asked for.
constexpr char kHelp[] =
    "Usage: d88put [OPTION]... IMAGE...\n"
    "Edits the catalogue of a two-disk D88 image, all or nothing: writes the\n"
    "files of a folder that differ from what d88extract gives for their\n"
    "entries back, and adds, deletes and renames entries. The image is one\n"
    "file holding Disk A and Disk B, or one file per disk in order, Disk A\n"
    "first. A file goes into its own sectors when it fits, into the free\n"
    "sectors after them, or else into the first free run of sectors long\n"
    "enough; every image is replaced only once its new copy reads back as\n"
    "planned.\n"
    "\n"
    "Options:\n"
    "  -C, --directory=DIR       take the files from DIR instead\n"
    "      --add=FILE            add FILE as a new entry (may be repeated)\n"
    "      --delete=ENTRY        delete the entries ENTRY names (may be\n"
    "                            repeated)\n"
    "      --rename=ENTRY/NEW    rename the entry ENTRY names to NEW (may be\n"
    "                            repeated)\n"
    "  -o, --output=FILE         write the edited image to FILE and leave the\n"
    "                            image as it is; once per image file, in "
    "order\n"
    "      --backup              keep each file replaced as FILE~\n"
    "      --only=PATTERN        put only the entries whose names match\n"
    "                            PATTERN (*, ? and [...]); may be repeated\n"
    "      --exclude=PATTERN     leave out the entries whose names match\n"
    "                            PATTERN; may be repeated\n"
    "  -n, --dry-run             show what would be done, change nothing\n"
    "      --json                write the outcome as one JSON document "
    "(UTF-8)\n"
    "      --ignore-write-protect  write disks marked write-protected\n"
    "  -h, --help                show this help and exit\n"
    "      --version             show the version and exit\n"
    "\n"
    "ENTRY is a name, which names every entry of that name, or #N, the entry\n"
    "of index N (0 to 117, as d88info numbers them). With --only or\n"
    "--exclude, only the files of the chosen entries are compared and put;\n"
    "the other entries stay as they are.\n"
    "\n"
    "Output: one line per change, the entry's listing line followed by \"in\n"
    "place\", \"extended\", \"moved from DISK:dd TRK:tt SEC:ss\", \"added\",\n"
    "\"renamed from NAME\" or \"deleted\"; with -n, refused edits too, "
    "followed\n"
    "by \"refused\".\n"
    "\n"
    "Exit status:\n"
    "  0  every change was made, or none was needed\n"
    "  1  the run could not start: wrong usage, an image that cannot be\n"
    "     opened, written or is refused, fewer than two disks, or the folder\n"
    "  2  an edit was refused or the new image did not check, and nothing\n"
    "     changed; or the lines could not be written to standard output\n"
    "\n"
    "Examples:\n"
    "  d88extract -C work A.d88 B.d88; (edit work/...); "
    "d88put -C work A.d88 B.d88\n"
    "  d88put --rename=OLD.TXT/NEW.TXT --delete='#5' -o new.d88 image.d88\n";

// The help in Japanese locales, as code page 932 bytes:
//   使い方: d88put [オプション]... イメージ...
//   2 枚組の D88 イメージのカタログを、すべてか無かで編集します: フォルダの
//   ファイルのうち d88extract
//   がそのエントリに書き出すものと違うものを書き戻し、
//   エントリを追加、削除、名前の変更をします. イメージは Disk A と Disk B を
//   持つ 1 つのファイルか、ディスクごとのファイルを Disk A から順に指定します.
//   ファイルは自分のセクタに収まればそこへ、収まらなければ直後の空きセクタへ、
//   それもだめなら十分な長さの最初の空き領域へ入ります. どのイメージも、新しい
//   コピーが計画どおりに読み戻せてから置き換えます.
//
//   オプション:
//     -C, --directory=DIR       ファイルを DIR から取る
//         --add=FILE            FILE を新しいエントリとして追加する
//         (繰り返し可)
//         --delete=ENTRY        ENTRY の指すエントリを削除する (繰り返し可)
//         --rename=ENTRY/NEW    ENTRY の指すエントリの名前を NEW に変える
//                               (繰り返し可)
//     -o, --output=FILE         編集したイメージを FILE に書き、イメージは
//                               そのままにする. イメージファイルごとに順に 1 つ
//         --backup              置き換えるファイルを FILE~ として残す
//         --only=PATTERN        名前が PATTERN (*、? と [...]) に一致する
//                               エントリだけを書き戻す. 繰り返し指定できる
//         --exclude=PATTERN     名前が PATTERN に一致するエントリを除く.
//                               繰り返し指定できる
//     -n, --dry-run             何をするかを表示し、何も変えない
//         --json                結果を 1 つの JSON 文書 (UTF-8) で書く
//         --ignore-write-protect  書き込み禁止のディスクにも書き込む
//     -h, --help                このヘルプを表示して終了する
//         --version             バージョンを表示して終了する
//
//   ENTRY は名前 (その名前のエントリすべて) か、#N (d88info の番号で N 番目、
//   0 から 117 のエントリ) です. --only か --exclude を指定すると、選んだ
//   エントリのファイルだけを比べて書き戻し、ほかのエントリはそのままです.
//   一致するエントリのない --only のパターンがあると、何も書き込みません.
//
//   出力: 変更ごとに 1 行、エントリの一覧行に続けて "in place"、"extended"、
//   "moved from DISK:dd TRK:tt SEC:ss"、"added"、"renamed from NAME" か
//   "deleted". -n では受け付けなかった編集も、"refused" を続けて示します.
//
//   終了ステータス:
//     0  変更をすべて行えた、または変更は要らなかった
//     1  実行を始められなかった: 使い方の誤り、オープンできない、書けない、
//        または受け付けないイメージ、2 枚に足りないディスク、フォルダ
//     2  編集を受け付けなかったか、新しいイメージの確認に失敗し、何も
//        変えなかった. または標準出力に行を書けなかった
//
//   例:
//     d88extract -C work A.d88 B.d88; (work/... を編集); d88put -C work A.d88
//     B.d88 d88put --rename=OLD.TXT/NEW.TXT --delete='#5' -o new.d88 image.d88
constexpr char kHelpJapanese[] =
    "\x8E\x67\x82\xA2\x95\xFB: d88put "
    "[\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93]... "
    "\x83\x43\x83\x81\x81\x5B\x83\x57...\n"
    "2 \x96\x87\x91\x67\x82\xCC D88 "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCC\x83\x4A\x83\x5E\x83\x8D\x83\x4F"
    "\x82\xF0\x81\x41\x82\xB7\x82\xD7\x82\xC4\x82\xA9\x96\xB3\x82\xA9\x82\xC5"
    "\x95\xD2\x8F\x57\x82\xB5\x82\xDC\x82\xB7: "
    "\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\n"
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCC\x82\xA4\x82\xBF d88extract "
    "\x82\xAA\x82\xBB\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xC9\x8F\x91"
    "\x82\xAB\x8F\x6F\x82\xB7\x82\xE0\x82\xCC\x82\xC6\x88\xE1\x82\xA4\x82\xE0"
    "\x82\xCC\x82\xF0\x8F\x91\x82\xAB\x96\xDF\x82\xB5\x81\x41\n"
    "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xF0\x92\xC7\x89\xC1\x81\x41\x8D\xED"
    "\x8F\x9C\x81\x41\x96\xBC\x91\x4F\x82\xCC\x95\xCF\x8D\x58\x82\xF0\x82\xB5"
    "\x82\xDC\x82\xB7. \x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD Disk A "
    "\x82\xC6 Disk B \x82\xF0\n"
    "\x8E\x9D\x82\xC2 1 "
    "\x82\xC2\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xA9\x81\x41\x83\x66"
    "\x83\x42\x83\x58\x83\x4E\x82\xB2\x82\xC6\x82\xCC\x83\x74\x83\x40\x83\x43"
    "\x83\x8B\x82\xF0 Disk A "
    "\x82\xA9\x82\xE7\x8F\x87\x82\xC9\x8E\x77\x92\xE8\x82\xB5\x82\xDC\x82\xB7."
    "\n"
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xCD\x8E\xA9\x95\xAA\x82\xCC\x83\x5A"
    "\x83\x4E\x83\x5E\x82\xC9\x8E\xFB\x82\xDC\x82\xEA\x82\xCE\x82\xBB\x82\xB1"
    "\x82\xD6\x81\x41\x8E\xFB\x82\xDC\x82\xE7\x82\xC8\x82\xAF\x82\xEA\x82\xCE"
    "\x92\xBC\x8C\xE3\x82\xCC\x8B\xF3\x82\xAB\x83\x5A\x83\x4E\x83\x5E\x82\xD6"
    "\x81\x41\n"
    "\x82\xBB\x82\xEA\x82\xE0\x82\xBE\x82\xDF\x82\xC8\x82\xE7\x8F\x5C\x95\xAA"
    "\x82\xC8\x92\xB7\x82\xB3\x82\xCC\x8D\xC5\x8F\x89\x82\xCC\x8B\xF3\x82\xAB"
    "\x97\xCC\x88\xE6\x82\xD6\x93\xFC\x82\xE8\x82\xDC\x82\xB7. "
    "\x82\xC7\x82\xCC\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xE0\x81\x41\x90\x56"
    "\x82\xB5\x82\xA2\n"
    "\x83\x52\x83\x73\x81\x5B\x82\xAA\x8C\x76\x89\xE6\x82\xC7\x82\xA8\x82\xE8"
    "\x82\xC9\x93\xC7\x82\xDD\x96\xDF\x82\xB9\x82\xC4\x82\xA9\x82\xE7\x92\x75"
    "\x82\xAB\x8A\xB7\x82\xA6\x82\xDC\x82\xB7.\n"
    "\n"
    "\x83\x49\x83\x76\x83\x56\x83\x87\x83\x93:\n"
    "  -C, --directory=DIR       \x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0 DIR "
    "\x82\xA9\x82\xE7\x8E\xE6\x82\xE9\n"
    "      --add=FILE            FILE "
    "\x82\xF0\x90\x56\x82\xB5\x82\xA2\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xC6"
    "\x82\xB5\x82\xC4\x92\xC7\x89\xC1\x82\xB7\x82\xE9 "
    "(\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x89\xC2)\n"
    "      --delete=ENTRY        ENTRY "
    "\x82\xCC\x8E\x77\x82\xB7\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xF0\x8D\xED"
    "\x8F\x9C\x82\xB7\x82\xE9 (\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x89\xC2)\n"
    "      --rename=ENTRY/NEW    ENTRY "
    "\x82\xCC\x8E\x77\x82\xB7\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC\x96\xBC"
    "\x91\x4F\x82\xF0 NEW \x82\xC9\x95\xCF\x82\xA6\x82\xE9\n"
    "                            (\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x89\xC2)\n"
    "  -o, --output=FILE         "
    "\x95\xD2\x8F\x57\x82\xB5\x82\xBD\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xF0 "
    "FILE "
    "\x82\xC9\x8F\x91\x82\xAB\x81\x41\x83\x43\x83\x81\x81\x5B\x83\x57\x82\xCD\n"
    "                            "
    "\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC9\x82\xB7\x82\xE9. "
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xB2"
    "\x82\xC6\x82\xC9\x8F\x87\x82\xC9 1 \x82\xC2\n"
    "      --backup              "
    "\x92\x75\x82\xAB\x8A\xB7\x82\xA6\x82\xE9\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xF0 FILE~ \x82\xC6\x82\xB5\x82\xC4\x8E\x63\x82\xB7\n"
    "      --only=PATTERN        \x96\xBC\x91\x4F\x82\xAA PATTERN (*\x81\x41? "
    "\x82\xC6 [...]) \x82\xC9\x88\xEA\x92\x76\x82\xB7\x82\xE9\n"
    "                            "
    "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xBE\x82\xAF\x82\xF0\x8F\x91\x82\xAB"
    "\x96\xDF\x82\xB7. "
    "\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\n"
    "      --exclude=PATTERN     \x96\xBC\x91\x4F\x82\xAA PATTERN "
    "\x82\xC9\x88\xEA\x92\x76\x82\xB7\x82\xE9\x83\x47\x83\x93\x83\x67\x83\x8A"
    "\x82\xF0\x8F\x9C\x82\xAD.\n"
    "                            "
    "\x8C\x4A\x82\xE8\x95\xD4\x82\xB5\x8E\x77\x92\xE8\x82\xC5\x82\xAB\x82\xE9\n"
    "  -n, --dry-run             "
    "\x89\xBD\x82\xF0\x82\xB7\x82\xE9\x82\xA9\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x81\x41\x89\xBD\x82\xE0\x95\xCF\x82\xA6\x82\xC8\x82\xA2\n"
    "      --json                \x8C\x8B\x89\xCA\x82\xF0 1 \x82\xC2\x82\xCC "
    "JSON "
    "\x95\xB6\x8F\x91 (UTF-8) \x82\xC5\x8F\x91\x82\xAD\n"
    "      --ignore-write-protect  "
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x8B\xD6\x8E\x7E\x82\xCC\x83\x66\x83\x42"
    "\x83\x58\x83\x4E\x82\xC9\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xDE\n"
    "  -h, --help                "
    "\x82\xB1\x82\xCC\x83\x77\x83\x8B\x83\x76\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "      --version             "
    "\x83\x6F\x81\x5B\x83\x57\x83\x87\x83\x93\x82\xF0\x95\x5C\x8E\xA6\x82\xB5"
    "\x82\xC4\x8F\x49\x97\xB9\x82\xB7\x82\xE9\n"
    "\n"
    "ENTRY \x82\xCD\x96\xBC\x91\x4F "
    "(\x82\xBB\x82\xCC\x96\xBC\x91\x4F\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A"
    "\x82\xB7\x82\xD7\x82\xC4) \x82\xA9\x81\x41#N (d88info "
    "\x82\xCC\x94\xD4\x8D\x86\x82\xC5 N \x94\xD4\x96\xDA\x81\x41\n"
    "0 \x82\xA9\x82\xE7 117 \x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A) "
    "\x82\xC5\x82\xB7. --only \x82\xA9 --exclude "
    "\x82\xF0\x8E\x77\x92\xE8\x82\xB7\x82\xE9\x82\xC6\x81\x41\x91\x49\x82\xF1"
    "\x82\xBE\n"
    "\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B"
    "\x82\xBE\x82\xAF\x82\xF0\x94\xE4\x82\xD7\x82\xC4\x8F\x91\x82\xAB\x96\xDF"
    "\x82\xB5\x81\x41\x82\xD9\x82\xA9\x82\xCC\x83\x47\x83\x93\x83\x67\x83\x8A"
    "\x82\xCD\x82\xBB\x82\xCC\x82\xDC\x82\xDC\x82\xC5\x82\xB7.\n"
    "\x88\xEA\x92\x76\x82\xB7\x82\xE9\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC"
    "\x82\xC8\x82\xA2 --only "
    "\x82\xCC\x83\x70\x83\x5E\x81\x5B\x83\x93\x82\xAA\x82\xA0\x82\xE9\x82\xC6"
    "\x81\x41\x89\xBD\x82\xE0\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9"
    "\x82\xF1.\n"
    "\n"
    "\x8F\x6F\x97\xCD: \x95\xCF\x8D\x58\x82\xB2\x82\xC6\x82\xC9 1 "
    "\x8D\x73\x81\x41\x83\x47\x83\x93\x83\x67\x83\x8A\x82\xCC\x88\xEA\x97\x97"
    "\x8D\x73\x82\xC9\x91\xB1\x82\xAF\x82\xC4 \"in "
    "place\"\x81\x41\"extended\"\x81\x41\n"
    "\"moved from DISK:dd TRK:tt SEC:ss\"\x81\x41\"added\"\x81\x41\"renamed "
    "from NAME\" \x82\xA9\n"
    "\"deleted\". -n "
    "\x82\xC5\x82\xCD\x8E\xF3\x82\xAF\x95\x74\x82\xAF\x82\xC8\x82\xA9\x82\xC1"
    "\x82\xBD\x95\xD2\x8F\x57\x82\xE0\x81\x41\"refused\" "
    "\x82\xF0\x91\xB1\x82\xAF\x82\xC4\x8E\xA6\x82\xB5\x82\xDC\x82\xB7.\n"
    "\n"
    "\x8F\x49\x97\xB9\x83\x58\x83\x65\x81\x5B\x83\x5E\x83\x58:\n"
    "  0  "
    "\x95\xCF\x8D\x58\x82\xF0\x82\xB7\x82\xD7\x82\xC4\x8D\x73\x82\xA6\x82\xBD"
    "\x81\x41\x82\xDC\x82\xBD\x82\xCD\x95\xCF\x8D\x58\x82\xCD\x97\x76\x82\xE7"
    "\x82\xC8\x82\xA9\x82\xC1\x82\xBD\n"
    "  1  "
    "\x8E\xC0\x8D\x73\x82\xF0\x8E\x6E\x82\xDF\x82\xE7\x82\xEA\x82\xC8\x82\xA9"
    "\x82\xC1\x82\xBD: "
    "\x8E\x67\x82\xA2\x95\xFB\x82\xCC\x8C\xEB\x82\xE8\x81\x41\x83\x49\x81\x5B"
    "\x83\x76\x83\x93\x82\xC5\x82\xAB\x82\xC8\x82\xA2\x81\x41\x8F\x91\x82\xAF"
    "\x82\xC8\x82\xA2\x81\x41\n"
    "     "
    "\x82\xDC\x82\xBD\x82\xCD\x8E\xF3\x82\xAF\x95\x74\x82\xAF\x82\xC8\x82\xA2"
    "\x83\x43\x83\x81\x81\x5B\x83\x57\x81\x41"
    "2 "
    "\x96\x87\x82\xC9\x91\xAB\x82\xE8\x82\xC8\x82\xA2\x83\x66\x83\x42\x83\x58"
    "\x83\x4E\x81\x41\x83\x74\x83\x48\x83\x8B\x83\x5F\n"
    "  2  "
    "\x95\xD2\x8F\x57\x82\xF0\x8E\xF3\x82\xAF\x95\x74\x82\xAF\x82\xC8\x82\xA9"
    "\x82\xC1\x82\xBD\x82\xA9\x81\x41\x90\x56\x82\xB5\x82\xA2\x83\x43\x83\x81"
    "\x81\x5B\x83\x57\x82\xCC\x8A\x6D\x94\x46\x82\xC9\x8E\xB8\x94\x73\x82\xB5"
    "\x81\x41\x89\xBD\x82\xE0\n"
    "     \x95\xCF\x82\xA6\x82\xC8\x82\xA9\x82\xC1\x82\xBD. "
    "\x82\xDC\x82\xBD\x82\xCD\x95\x57\x8F\x80\x8F\x6F\x97\xCD\x82\xC9\x8D\x73"
    "\x82\xF0\x8F\x91\x82\xAF\x82\xC8\x82\xA9\x82\xC1\x82\xBD\n"
    "\n"
    "\x97\xE1:\n"
    "  d88extract -C work A.d88 B.d88; (work/... \x82\xF0\x95\xD2\x8F\x57); "
    "d88put -C work A.d88 B.d88\n"
    "  d88put --rename=OLD.TXT/NEW.TXT --delete='#5' -o new.d88 image.d88\n";

// Ids start at 1 and are what CommandLine::Next returns for a matched spec. Every id has its own
// case in main's switch, so an id added here needs a case there too, or it falls to the bad-option
// default.
enum Option {
  kHelpOption = 1,
  kVersionOption,
  kDirectoryOption,
  kAddOption,
  kDryRunOption,
  kIgnoreWriteProtectOption,
  kOnlyOption,
  kExcludeOption,
  kDeleteOption,
  kRenameOption,
  kOutputOption,
  kBackupOption,
  kJsonOption,
};
// -C, -n and -o are the short forms besides -h. The options that take a value are those followed
// by a folder, a file, an ENTRY or a pattern.
constexpr d88::OptionSpec kOptions[] = {
    {kHelpOption, "help", 'h', false},
    {kVersionOption, "version", '\0', false},
    {kDirectoryOption, "directory", 'C', true},
    {kAddOption, "add", '\0', true},
    {kDryRunOption, "dry-run", 'n', false},
    {kIgnoreWriteProtectOption, "ignore-write-protect", '\0', false},
    {kOnlyOption, "only", '\0', true},
    {kExcludeOption, "exclude", '\0', true},
    {kDeleteOption, "delete", '\0', true},
    {kRenameOption, "rename", '\0', true},
    {kOutputOption, "output", 'o', true},
    {kBackupOption, "backup", '\0', false},
    {kJsonOption, "json", '\0', false},
};

// Collects every --add, --delete and --rename, added in command-line order as the options are
// read, and is handed to RunPut by pointer once parsing ends.
d88::EditList edits;
// Collects the --only and --exclude patterns through AddPattern. Both kinds share this one object,
// which RunPut reads by pointer.
d88::Selection selection;
// One -o per image file at most: the reader finds no disk past 64 files.
const char* outputs[d88::kMaxDisks];
// What the run says, for --json.
d88::MessageLog said;

}  // namespace

int main(int argc, char** argv) {
  // Program receives argc and argv by address and may change them before CommandLine reads them.
  d88::Program program(&argc, &argv, "d88put");

  d88::CommandLine line(argc, argv, kOptions,
                        static_cast<int>(std::size(kOptions)));
  // Empty-braced, so the members without their own initialiser start zeroed. The flags below only
  // ever set members to true, and output_count only counts up from where it starts.
  d88::PutOptions options = {};
  for (;;) {
    const char* value = nullptr;
    const int option = line.Next(&value);
    // Next returns kEnd once every option has been read. The operands are taken from line only
    // after that.
    if (option == d88::CommandLine::kEnd) break;
    // Every case in this switch either ends with continue, accepting the option, or returns.
    // Control therefore never falls out of the switch, and each refusal picks its own message and
    // status.
    switch (option) {
      case kHelpOption:
      case kVersionOption:
        return program.AnswerHelpOrVersion(option == kHelpOption, kHelp,
                                           kHelpJapanese);
      case kDirectoryOption:
        options.folder = value;  // the last one given wins
        continue;
      case kAddOption:
      case kDeleteOption:
      case kRenameOption: {
        // Chooses the edit kind from the option id: --add gives kAdd, --delete gives kDelete, and
        // the only id left, --rename, gives kRename.
        const d88::EditKind kind = option == kAddOption ? d88::EditKind::kAdd
                                   : option == kDeleteOption
                                       ? d88::EditKind::kDelete
                                       : d88::EditKind::kRename;
        // The value goes to the list as given. Only the two results tested below stop the run
        // here; any other result lets parsing go on.
        const d88::EditList::AddResult added = edits.Add(kind, value);
        // Reported as a --rename value with no ENTRY/NEW slash, such as "--rename=OLD.TXT", and
        // followed by the usage line as wrong usage with exit status 1.
        if (added == d88::EditList::AddResult::kNoSlash) {
          program.messages.Say(d88::MessageId::kRenameNoSlash,
                               {d88::MessageArg::User(value)});
          program.messages.Say(d88::MessageId::kPutUsage);
          return 1;
        }
        // The list holds at most kMaxEdits edits, and one more stops the run. The message carries
        // that limit, and unlike the slash case no usage line follows.
        if (added == d88::EditList::AddResult::kFull) {
          program.messages.Say(
              d88::MessageId::kTooManyEdits,
              {d88::MessageArg::Number(d88::EditList::kMaxEdits)});
          return 1;
        }
        continue;
      }
      case kOutputOption:
        // outputs has kMaxDisks slots. A -o beyond that many is not stored: once kMaxDisks values
        // are recorded, the next one is dropped while the count below still grows.
        if (options.output_count < d88::kMaxDisks) {
          outputs[options.output_count] = value;
        }
        // Counted all the same: a count that differs from the images' is
        // refused.
        ++options.output_count;
        continue;
      // This flag and the three below are only recorded here; acting on them is left to RunPut.
      case kBackupOption:
        options.backup = true;
        continue;
      case kDryRunOption:
        options.dry_run = true;
        continue;
      case kIgnoreWriteProtectOption:
        options.ignore_write_protect = true;
        continue;
      case kJsonOption:
        // Besides reaching RunPut, this flag decides after parsing whether the messages are kept
        // in said.
        options.json = true;
        continue;
      case kOnlyOption:
      case kExcludeOption:
        // The second argument is true for --exclude and false for --only, so both kinds of pattern
        // go into the one selection. AddPattern is given program.messages, and on a false result
        // main returns 1 without a message of its own.
        if (!d88::AddPattern(value, option == kExcludeOption, &selection,
                             program.messages)) {
          return 1;
        }
        continue;
      default:
        // An id with no case above, such as an unrecognised option, is reported with its value and
        // followed by the usage line, exiting 1.
        d88::ReportBadOption(line, value, program.messages);
        program.messages.Say(d88::MessageId::kPutUsage);
        return 1;
    }
  }
  // Options without an image, as in "d88put -n", get the no-image message. A bare "d88put" gets
  // the usage line below. Both exit 1.
  if (line.operand_count() == 0 && argc > 1) {
    d88::SayNoImage(program.messages);
    return 1;
  }
  if (line.operand_count() == 0) {
    program.messages.Say(d88::MessageId::kPutUsage);
    return 1;
  }
  // From here on the options point into argv and into the namespace-scope edits, outputs and
  // selection. All of these live for the whole run, so RunPut can hold them by pointer.
  options.images = line.operands();
  options.image_count = line.operand_count();
  options.edits = &edits;
  options.outputs = outputs;
  options.selection = &selection;
  // KeepIn is called only for --json, and before RunPut, so what is said during RunPut goes
  // through a messages object already told to keep it in said. Every message from option parsing
  // came on a path that has already returned.
  if (options.json) program.messages.KeepIn(&said);
  // Its return value is the run's status. What it writes goes to program.out, which is finished on
  // the next line.
  const int status = d88::RunPut(options, &program.out, program.messages);
  // FinishOutput runs whatever RunPut returned, so output is finished even after a refused edit.
  const bool written = program.FinishOutput();
  // A nonzero status from RunPut is kept. A zero status stays 0 when the output was written and
  // becomes 2 when it was not. For example, status 1 with failed output still exits 1, while
  // status 0 with failed output exits 2.
  return status != 0 || written ? status : 2;
}
