// Folders made with an access list of their own: a name that exists already is not
// ours, and a product folder must be a plain folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/files.h"
#include "common/handles.h"
#include "engine_test_fixture.h"
#include "junction.h"
#include "system/folder_dacl.h"

namespace nivora {
namespace {

class FolderDaclTest : public EngineTest {};

TEST_F(FolderDaclTest, ANameThatExistsIsNotOursAndAProductFolderMustBePlain) {
  ASSERT_TRUE(CreateFolderTree(Path(L"folder")));
  ASSERT_TRUE(WriteFileBytes(Path(L"file"), BytesOf("x")));
  ASSERT_TRUE(MakeJunction(Path(L"junction"), Path(L"folder")));
  struct Case {
    const wchar_t* name;
    bool createdWithDacl;  // CreateFolderWithDacl
    bool productFolder;    // CreateProductFolder
  };
  const Case cases[] = {
      {L"new", true, true},
      {L"folder", false, true},  // an earlier installation's folder is used as it is
      {L"file", false, false},
      {L"junction", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    EXPECT_EQ(CreateFolderWithDacl(Path(c.name), FolderAccess::AdministratorsOnly),
              c.createdWithDacl);
    RemoveDirectoryW(Path(L"new").c_str());
    EXPECT_EQ(CreateProductFolder(Path(c.name)), c.productFolder);
    RemoveDirectoryW(Path(L"new").c_str());
  }
  EXPECT_TRUE(CreateProductFolder(Path(L"missing\\parents\\too")));
  // Nothing went through the junction.
  EXPECT_EQ(GetFileAttributesW(Path(L"folder\\too").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
}  // namespace nivora
