// Rows of lists and trees as tall as their font needs: descenders (g, j, p, y) and underscores sit below
// the baseline and are cut when a row is given a fixed height or the style's estimate falls short.
#pragma once

class QAbstractItemView;
class QFont;

// Pixels a row needs for one line in `font`: its full line spacing and a margin above and below.
int FontRowHeight(const QFont& font);
// Makes every row of `view` at least FontRowHeight of the font it is drawn in (the item's own font when
// the model gives one) and at least `minimumHeight`. The rows follow later font changes of the view.
void FitRowsToFont(QAbstractItemView* view, int minimumHeight = 0);
