#pragma once

// The Preferences framework's objects as a pane's code reaches them, by message:
//
// PSSpecifier: one row, its properties (a specifier list's dictionary, or set by code) and its
//   target, the controller that reads and stores its value. `+preferenceSpecifierNamed:target:
//   set:get:detail:cell:edit:`, `+groupSpecifierWithName:`, `+emptyGroupSpecifier`, `properties`,
//   `propertyForKey:`, `setProperty:forKey:`, `identifier` (its `id`, else its key, else its
//   label), `name`, `target`, `setTarget:`.
// PSListController: a page's controller. Its `specifiers` answers those it holds, none until a
//   subclass sets them (`setSpecifiers:`), as the phone's does: a pane's controller loads its own,
//   usually with `loadSpecifiersFromPlistName:target:` (NAME.plist of its bundle). Also
//   `specifierForID:`, `insertSpecifier:afterSpecifierID:animated:`, `removeSpecifierID:animated:`,
//   `reloadSpecifiers`, `readPreferenceValue:` and `setPreferenceValue:specifier:` (a row's value
//   in its `defaults` domain; a value the row holds already writes and posts nothing), `specifier`
//   and `setSpecifier:` (the row a detail page was opened from), `bundle`.
// PSListItemsController: the detail page of a PSLinkListCell: a group (its footer the row's
//   `staticTextMessage`) of PSListItemCell rows, one a choice, each with its `value`;
//   `listItemSelected:` (given the item's specifier) stores that value for the row.
// PLCustomListController: PreferenceLoader's controller for a pane without a controller of its
//   own: its specifiers are its bundle's Root.plist.
// PSTableCell: a row as drawn, made for a specifier whose `cellClass` names a subclass:
//   `initWithStyle:reuseIdentifier:specifier:`, then `refreshCellContentsWithSpecifier:`, where
//   the subclass sets what the row shows: `setValue:`, `detailTextLabel`, `setChecked:`.
// PSEditableTableCell: a PSTableCell with a text field (`textField`); when an edit ends the cell
//   gets `textFieldDidEndEditing:` and stores the field's text.

#include "platform/foundation/value.h"
#include "platform/frameworks/settings/settings_pages.h"
#include "platform/runtime/objc.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextField.h"

#include <memory>
#include <string>
#include <vector>

namespace frameworks::settings {

class Specifier final : public objc::Object {
public:
    foundation::Dictionary properties;
    objc::WeakId target;
};

class ListController final : public objc::Object {
public:
    std::string bundlePath;
    objc::Id specifiers;     // what `specifiers` answers unless a subclass answers otherwise
    objc::Id specifier;      // the row this page was opened from
    std::string listProblem; // why the last list it loaded could not be read
};

class TableCell final : public objc::Object {
public:
    objc::Id specifier;
    foundation::Value value;
    bool checked = false;
    std::shared_ptr<UILabel> detail;
    std::shared_ptr<UITextField> field; // an editable cell's
};

// The PSSpecifier objects of an array, in order; anything else in it is left out.
std::vector<objc::Id> specifierObjects(const objc::Id& array);
// A specifier object's properties; none for another object.
const foundation::Dictionary* propertiesOf(const objc::Id& specifier);
objc::Id makeSpecifier(foundation::Dictionary properties, const objc::Id& target);

// What a target answers for a specifier's data sources.
DataSource dataSourceOf(const objc::Id& target);

// Registers the classes above, and the Foundation calendar calls panes use.
void registerPreferencesClasses();

} // namespace frameworks::settings
