/*
 * MakeCatalogue draws one to three words per title from two fixed word tables with a fixed-seed
 * Mersenne Twister, and adds an install path and a group to each entry. Catalogue builds that
 * vector on its first call and keeps it in a function-local static, so every benchmark searches
 * the very same entries.
 */
#pragma once
// The catalogue the quick-launch benchmarks search: 10,000 tools, titles half Chinese and half
// Latin words, with file names and groups, the same in every run.
#include <random>
#include <string>
#include <vector>

#include "search/ToolSearch.h"

namespace lt_bench {

inline const size_t ToolCount = 10000;

inline std::vector<TLtSearchEntry> MakeCatalogue() {
  static const char* const Han[] = {
      "记事本", "计算器", "命令行", "工具",   "画图",   "浏览器", "文件", "管理器", "系统", "设置",
      "网络",   "音乐",   "播放器", "视频",   "编辑器", "截图",   "远程", "桌面",   "终端", "压缩",
      "解压",   "下载",   "上传",   "数据库", "开发",   "调试",   "监控", "备份",   "同步", "翻译",
      "词典",   "日历",   "邮件",   "聊天",   "输入法", "字体",   "图片", "查看器", "录音", "转换",
      "加密",   "安全",   "清理",   "助手",   "银行",   "长城",   "行情", "股票",   "地图", "天气"};
  static const char* const Latin[] = {
      "Notepad", "Visual",   "Studio",  "Code",         "Git",       "Bash",      "Firefox",
      "Chrome",  "Terminal", "Python",  "JSBeautifier", "Java",      "SDK",       "Calc",
      "Paint",   "Explorer", "Putty",   "WinSCP",       "7-Zip",     "Wireshark", "Docker",
      "Node",    "Sublime",  "Text",    "Editor",       "Manager",   "Monitor",   "Backup",
      "Sync",    "Player",   "Viewer",  "Tools",        "Jetbrains", "Rider",     "Clion",
      "Postman", "Insomnia", "Blender", "Gimp",         "Inkscape"};
  // The fixed seed makes every run identical, but each Pick call advances the same generator, so
  // adding or reordering a call changes every later entry.
  std::mt19937 Random(20261214);
  auto Pick = [&Random](size_t Count) { return Random() % Count; };
  std::vector<TLtSearchEntry> Entries;
  for (size_t I = 0; I < ToolCount; ++I) {
    TLtSearchEntry Entry;
    size_t Words = 1 + Pick(3);
    // Odd indices get Chinese titles and even ones Latin, for example 0 Latin and 1 Chinese.
    bool Chinese = I % 2 == 1;
    for (size_t W = 0; W < Words; ++W) {
      if (Chinese) {
        // Chinese words are joined with no space between them, while Latin words are separated by
        // one.
        Entry.Title += Han[Pick(std::size(Han))];
      } else {
        if (W > 0) Entry.Title += ' ';
        Entry.Title += Latin[Pick(std::size(Latin))];
      }
    }
    // The index suffix makes each title unique even when the drawn words repeat, for example "Git
    // Code 4".
    Entry.Title += ' ' + std::to_string(I);
    Entry.Path = "/opt/tools/" + std::string(Latin[Pick(std::size(Latin))]) + "/bin/tool" +
                 std::to_string(I) + ".exe";
    // Groups cycle through the first 20 Chinese words, and indices divisible by 3 add " Apps": 0
    // gives "记事本 Apps" and 1 gives "计算器", so there are 40 distinct groups.
    Entry.Group = std::string(Han[I % 20]) + (I % 3 ? "" : " Apps");
    Entries.push_back(std::move(Entry));
  }
  return Entries;
}

inline const std::vector<TLtSearchEntry>& Catalogue() {
  // Built once on first use and shared after that, so the build cost stays out of later calls.
  static const std::vector<TLtSearchEntry> Entries = MakeCatalogue();
  return Entries;
}

}  // namespace lt_bench
