// Text fields with a caption: the caption is read and changed apart from
// the field's text, and hiding or disabling the field takes its caption
// with it.

#include "platform/toolkit/ndres.h"
#include "platform/toolkit/ndtest.h"
#include "platform/toolkit/ndtkit.h"
#include "platform/toolkit/ndvgm.h"
#include "tests/support/test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <string>

TEST(Captions, FieldAndCaptionGoTogether) {
    test_app();
    ASSERT_TRUE(ndres_open("zo", TARVEX_TEST_DATA "/fixture.dat"));
    ND_WIDGET w = ndvgm_load_window("tst", "cap_win");
    ASSERT_NE(w, nullptr);
    WIN_Init(w);
    ndvgm_window_show(w);
    ND_WIDGET field = ndres_child(w, 0), plain = ndres_child(w, 1);
    char text[64];
    ndtkit_text_get_caption(field, text, sizeof text);
    EXPECT_STREQ(text, "X dpi:");
    ndtkit_text_set_caption(field, "Width in mm:");
    ndtkit_text_set(field, "254.0");
    ndtkit_text_get_caption(field, text, sizeof text);
    EXPECT_STREQ(text, "Width in mm:");
    ndtkit_widget_text(field, text, sizeof text);
    EXPECT_STREQ(text, "254.0");
    // a field without a caption has none, and setting one changes nothing
    ndtkit_text_set_caption(plain, "ignored");
    EXPECT_EQ(ndtkit_text_get_caption(plain, text, sizeof text), 0);
    // hidden and disabled with its caption
    QLabel* label = nullptr;
    for (QWidget* q : QApplication::allWidgets())
        if (auto* l = qobject_cast<QLabel*>(q); l && l->text() == "Width in mm:") label = l;
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    ndvgm_hide(field);
    EXPECT_FALSE(ndvgm_is_visible(field));
    EXPECT_FALSE(label->isVisible());
    ndvgm_show(field);
    EXPECT_TRUE(ndvgm_is_visible(field));
    EXPECT_TRUE(label->isVisible());
    ndvgm_set_sensitive(field, 0);
    EXPECT_FALSE(ndvgm_is_sensitive(field));
    EXPECT_FALSE(label->isEnabled());
    ndvgm_window_destroy(w);
}
