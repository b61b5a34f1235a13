#include "app/HandOff.h"

#include "frame/LtMsgDlgs.h"
#include "platform/base/SysUtils.h"
#include "platform/os/ShellOpen.h"

namespace {

// xdg-open's documented exit statuses, in the user's words.
std::string Reason(int ExitStatus) {
  switch (ExitStatus) {
    case NoOpener:
      return "没有找到桌面的打开程序 xdg-open，请安装 xdg-utils。";
    case 1:
      return "xdg-open 不接受这个地址。";
    case 2:
      return "文件不存在。";
    case 3:
      return "没有能打开它的程序。";
    case 4:
      return "打开它的程序运行失败。";
    default:
      return "xdg-open 以状态 " + std::to_string(ExitStatus) + " 结束。";
  }
}

void ShowFailure(const std::string& What, const std::string& Target, int ExitStatus) {
  SkinMessageBox(HandOffFailureText(What, Target, ExitStatus), "错误", mtError, {mbOK});
}

}  // namespace

std::string HandOffFailureText(const std::string& What, const std::string& Target, int ExitStatus) {
  return "无法打开" + What + "。\r\n" + Target + "\r\n" + Reason(ExitStatus);
}

void HandOffUrl(const std::string& Url, const std::string& What) {
  if (!LtOpenUrl(Url, [=](int status) { ShowFailure(What, Url, status); }))
    ShowFailure(What, Url, NoOpener);
}

void HandOffFile(const std::string& Path, const std::string& What) {
  // A missing file is known before anything starts, and said in the same words xdg-open's
  // answer would get.
  if (!FileExists(Path)) {
    ShowFailure(What, Path, 2);
    return;
  }
  if (!LtOpenFile(Path, [=](int status) { ShowFailure(What, Path, status); }))
    ShowFailure(What, Path, NoOpener);
}
