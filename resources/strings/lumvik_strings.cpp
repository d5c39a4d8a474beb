// Lumvik's texts by number. The messages exist in English and Korean only: a Korean system
// shows them in Korean and every other one in English, so the Japanese table holds the form.
#include "resources/strings/lumvik_strings.h"

namespace resources {

namespace {

constexpr platform::StringEntry kEnglish[] = {
    {1, "User Confirmation"},
    {2, "ID"},
    {3, "Password"},
    {4, "OK"},
    {5, "Cancel"},
    {6, "Lumvik"},
    {11, "Please specify the correct your ID and password"},
    {12, "Please specify the correct your ID and password\nand then practice programs again !"},
    {13,
     "As a failure in server connection, web service cannot be continuing.\n"
     "The program is implemented."},
    {14,
     "The member server did not answer, so the ID and password could not be checked.\n"
     "Please try again."},
    {15, "The DVR program could not be started:\n"},
};

constexpr platform::StringEntry kKorean[] = {
    {1, "사용자 확인"},
    {2, "ID"},
    {3, "비밀번호"},
    {4, "확인"},
    {5, "취소"},
    {6, "Lumvik"},
    {11, "ID 또는 Password 가 틀립니다. 다시 입력하세요!"},
    {12, "ID,Password를 확인하여 다시 실행하세요 !"},
    {13, "서버접속에 실패하여 웹서비스를 이용할 수 없습니다.\n프로그램을 실행합니다."},
    {14, "회원 서버가 응답하지 않아 ID와 Password를 확인하지 못했습니다.\n다시 시도하세요."},
    {15, "DVR 프로그램을 실행할 수 없습니다:\n"},
};

constexpr platform::StringEntry kJapanese[] = {
    {1, "ユーザー確認"}, {2, "ID"}, {3, "パスワード"}, {4, "OK"}, {5, "キャンセル"}, {6, "Lumvik"},
};

}  // namespace

platform::StringTables LumvikStringTables() {
    return {kEnglish, kKorean, kJapanese};
}

}  // namespace resources
