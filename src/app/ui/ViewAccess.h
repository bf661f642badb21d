// What screen readers see of the results list and of the thumbnails view. Both paint their rows
// themselves, so the toolkit knows nothing of them: here each view is a tree (the list) or a list (the
// thumbnails) whose children are the rows the list shows, in its order: a folder's heading, then, when
// the folder is open, its files and its totals row. A row's name is the text of its cells ("photo.jpg,
// 1 024.00, 02/01/2020, ..."); its states say whether it is selected, the current row, or a folder that
// is open. The rows follow the list: they are made again whenever the list lays its rows out anew.
#pragma once

// Makes the toolkit describe the results list and the thumbnails view as above. Call once, after the
// application object exists; later calls do nothing.
void InstallViewAccess();
