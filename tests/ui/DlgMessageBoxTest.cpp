/*
 * Tests which result DoModal returns for each button and key of the message box, and how the
 * buttons and the message label are placed. Each answer is scheduled on a zero-delay timer owned
 * by the box, so it runs only once the modal loop is running. The language table is loaded first
 * because the captions and texts come from it.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>
#include <functional>

#include "lang/LanguageTable.h"
#include "ui/skin/DlgMessageBox.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinLabel.h"

TEST(DlgMessageBoxTest, ResultsOfItsButtonsAndKeys) {
  GetLanguageTable().LoadLanguage(9);
  const struct {
    const char* pszName;
    std::function<void(CDlgMessageBox&)> answer;
    int nResult;
  } cases[] = {
      {"OK", [](CDlgMessageBox& box) { QTest::mouseClick(box.OkButton(), Qt::LeftButton); },
       CDlgMessageBox::IDOK},
      {"Cancel", [](CDlgMessageBox& box) { QTest::mouseClick(box.CancelButton(), Qt::LeftButton); },
       CDlgMessageBox::IDCANCEL},
      {"Escape", [](CDlgMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
       CDlgMessageBox::IDCANCEL},
      {"closed", [](CDlgMessageBox& box) { box.close(); }, CDlgMessageBox::IDCANCEL},
      {"Enter", [](CDlgMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, CDlgMessageBox::IDOK},
      {"Tab to Cancel, Space",
       [](CDlgMessageBox& box) {
         // Focus moves to Cancel first, so Space and Enter act on that button instead of the box's
         // default.
         box.CancelButton()->setFocus();
         QTest::keyClick(box.CancelButton(), Qt::Key_Space);
       },
       CDlgMessageBox::IDCANCEL},
      {"Tab to Cancel, Enter",
       [](CDlgMessageBox& box) {
         box.CancelButton()->setFocus();
         // Enter on a focused Cancel returns IDCANCEL, while Enter on the box itself returns IDOK.
         QTest::keyClick(box.CancelButton(), Qt::Key_Return);
       },
       CDlgMessageBox::IDCANCEL},
  };
  for (const auto& c : cases) {
    // A new box is made for each case, so no result or focus carries over.
    CDlgMessageBox box;
    box.SetText(QString("Invalid value!"));
    QTimer::singleShot(0, &box, [&] { c.answer(box); });
    EXPECT_EQ(box.DoModal(), c.nResult) << c.pszName;
  }
}

TEST(DlgMessageBoxTest, LayoutFollowsTheCancelButtonAndTheTextLength) {
  GetLanguageTable().LoadLanguage(9);
  CDlgMessageBox box;
  EXPECT_EQ(box.size(), QSize(272, 183));
  EXPECT_EQ(box.OkButton()->Caption(), "Ok");
  EXPECT_EQ(box.CancelButton()->Caption(), "Cancel");
  EXPECT_EQ(box.OkButton()->pos(), QPoint(40, 150));
  EXPECT_EQ(box.CancelButton()->pos(), QPoint(155, 150));
  // Hiding Cancel moves OK from x 40 to 95 on the same row.
  box.ShowCancel(false);
  EXPECT_EQ(box.OkButton()->pos(), QPoint(95, 150));
  EXPECT_TRUE(box.CancelButton()->isHidden());

  const struct {
    int nLength;
    int nTop;
  } cases[] = {{0, 80}, {20, 80}, {21, 65}, {60, 65}};
  for (const auto& c : cases) {
    box.SetText(QString(c.nLength, 'a'));
    EXPECT_EQ(box.MessageLabel()->geometry(), QRect(10, c.nTop, 250, 70)) << c.nLength;
  }
}
