// The list with editable cells: a rich edit or a combo box over a cell, and check boxes per column.
#include "listex/ListExUI.h"

#include "combo/ComboBoxUI.h"
#include "list/ListHeaderUI.h"
#include "list/ListSupport.h"
#include "listex/ListContainerHeaderItemUI.h"
#include "listex/ListTextExtElementUI.h"
#include "manager/DpiHelper.h"
#include "manager/PaintManagerUI.h"
#include "render/UIRender.h"
#include "richedit/RichEditUI.h"

namespace ZvUI {

namespace {

constexpr wchar_t kEditName[] = L"ListEx_Edit";
constexpr wchar_t kComboName[] = L"ListEx_Combo";

CListContainerHeaderItemUI* AsHeaderItem(CControlUI* control)
{
    // A null control, or one that does not answer the interface, gives null, so callers treat
    // plain header items as absent.
    return control != nullptr
               ? static_cast<CListContainerHeaderItemUI*>(control->GetInterface(L"ListContainerHeaderItem"))
               : nullptr;
}

CListTextExtElementUI* AsExtRow(CControlUI* control)
{
    // Rows that are not extended rows give null and are skipped by every caller here.
    return control != nullptr ? static_cast<CListTextExtElementUI*>(control->GetInterface(L"ListTextExElement"))
                              : nullptr;
}

} // namespace

CListExUI::~CListExUI()
{
    // Stops watching the edited row, so that row's destruction cannot call back into a freed list.
    // The list also leaves the manager it registered with, which may differ from the current one.
    WatchEditRow(nullptr);
    if (m_pNotifyManager != nullptr)
        m_pNotifyManager->RemoveNotifyListener(this);
}

LPCWSTR CListExUI::GetClass() const
{
    return L"XListUI";
}

LPVOID CListExUI::GetInterface(LPCWSTR name)
{
    if (list_support::Is(name, L"ListEx"))
        return this;
    return CListUI::GetInterface(name);
}

UINT CListExUI::GetControlFlags() const
{
    // Only the tab-stop flag; the base's flags are not merged in.
    return ControlFlagTabStop;
}

void CListExUI::DoEvent(UIControlEvent& event)
{
    // A press or a wheel anywhere on the list closes the cell editors before the base handles the
    // event. Nothing is committed, because HideCellEditors forgets the cell first.
    if (event.type == EventButtonDown || event.type == EventScrollWheel)
        HideCellEditors();
    CListUI::DoEvent(event);
}

// --- columns ---

CControlUI* CListExUI::HeaderItemAt(int column) const
{
    CListHeaderUI* header = GetHeader();
    // A negative column or a missing header gives null, so each IsColumn* test below is false for
    // it.
    return header != nullptr && column >= 0 ? header->GetItemAt(column) : nullptr;
}

bool CListExUI::IsColumnEditable(int column)
{
    CListContainerHeaderItemUI* item = AsHeaderItem(HeaderItemAt(column));
    return item != nullptr && item->IsColumnEditable();
}

bool CListExUI::IsColumnComboable(int column)
{
    CListContainerHeaderItemUI* item = AsHeaderItem(HeaderItemAt(column));
    return item != nullptr && item->IsColumnComboable();
}

bool CListExUI::IsColumnCheckable(int column)
{
    CListContainerHeaderItemUI* item = AsHeaderItem(HeaderItemAt(column));
    return item != nullptr && item->IsColumnCheckable();
}

void CListExUI::SetCellBkColor(int row, int column, DWORD color)
{
    if (CListTextExtElementUI* ext = AsExtRow(GetItemAt(row)))
        ext->SetColumnBkColor(column, color);
}

bool CListExUI::GetCellBkColor(int row, int column, DWORD& color)
{
    CListTextExtElementUI* ext = AsExtRow(GetItemAt(row));
    return ext != nullptr && ext->GetColumnBkColor(column, color);
}

// --- editors ---

CControlUI* CListExUI::GetCellEditor()
{
    // The edit is built once, on first request. The manager's RichEdit class defaults are applied
    // before the fixed settings, so those settings win. Asking for the edit hides the combo, so at
    // most one editor shows.
    if (m_pEdit == nullptr) {
        m_pEdit = new CRichEditUI;
        m_pEdit->SetName(kEditName);
        if (m_pManager != nullptr) {
            LPCWSTR defaults = m_pManager->GetClassDefaults(L"RichEdit");
            if (defaults != nullptr && defaults[0] != L'\0')
                m_pEdit->ApplyAttributeList(defaults);
        }
        m_pEdit->SetBkColor(0xFFFFFFFF);
        m_pEdit->SetRich(false);
        m_pEdit->SetMultiLine(false);
        m_pEdit->SetWantReturn(true);
        m_pEdit->SetFloat(true);
        m_pEdit->SetAttribute(L"autohscroll", L"true");
        HideEditor(m_pEdit);
        // The list takes ownership of the editor.
        CListUI::Add(m_pEdit);
    }
    // Asking for the edit hides the combo.
    if (m_pCombo != nullptr)
        HideEditor(m_pCombo);
    return m_pEdit;
}

CControlUI* CListExUI::GetCellCombo()
{
    // The combo is built once, like the edit. Asking for it hides the edit.
    if (m_pCombo == nullptr) {
        m_pCombo = new CComboBoxUI;
        m_pCombo->SetName(kComboName);
        if (m_pManager != nullptr) {
            LPCWSTR defaults = m_pManager->GetClassDefaults(L"Combo");
            if (defaults != nullptr && defaults[0] != L'\0')
                m_pCombo->ApplyAttributeList(defaults);
        }
        // Placed over the cell like the edit, not stacked by the list's layout.
        m_pCombo->SetFloat(true);
        HideEditor(m_pCombo);
        // The list takes ownership of the combo.
        CListUI::Add(m_pCombo);
    }
    if (m_pEdit != nullptr)
        HideEditor(m_pEdit);
    return m_pCombo;
}

void CListExUI::HideEditor(CControlUI* editor)
{
    // A zero rectangle as well as invisibility, so no old cell position is left on the hidden
    // editor.
    editor->SetPos(RECT{0, 0, 0, 0}, true);
    editor->SetVisible(false);
}

void CListExUI::HideCellEditors()
{
    // Hiding takes the focus from the edit; forget the cell first so that nothing is committed.
    m_nRow = -1;
    WatchEditRow(nullptr);
    m_nColumn = -1;
    if (m_pEdit != nullptr)
        HideEditor(m_pEdit);
    if (m_pCombo != nullptr)
        HideEditor(m_pCombo);
}

void CListExUI::PlaceOverCell(CControlUI* editor, RECT rc)
{
    // rc is in device pixels relative to the list. The fixed size and position are stored in
    // 96-dpi units: at scale 125, a 100x25 cell at (50,40) gives fixed 80x20 at (40,32). SetPos
    // then places the editor directly in window coordinates.
    const int scale = m_pManager != nullptr ? m_pManager->GetDpiHelper()->GetScale() : 100;
    const auto unscale = [scale](int v) { return scale > 0 ? ::MulDiv(v, 100, scale) : v; };
    editor->SetFixedWidth(unscale(rc.right - rc.left));
    editor->SetFixedHeight(unscale(rc.bottom - rc.top));
    editor->SetFixedXY(SIZE{unscale(rc.left), unscale(rc.top)});
    editor->SetVisible(true);
    RECT onWindow = rc;
    ::OffsetRect(&onWindow, m_rcItem.left, m_rcItem.top);
    editor->SetPos(onWindow, true);
}

void CListExUI::ShowCellEditor(int row, int column, RECT rc, LPCWSTR text)
{
    // The edit wins when a column is both editable and comboable. A negative column, or one that
    // is neither, hides both editors instead.
    if (column >= 0 && IsColumnEditable(column) && GetCellEditor() != nullptr) {
        m_nRow = row;
        m_nColumn = column;
        WatchEditRow(GetItemAt(row));
        PlaceOverCell(m_pEdit, rc);
        int textHeight = 0;
        if (m_pManager != nullptr)
            textHeight = CUIRender::GetTextSize(m_pManager->GetWindowDC(), m_pManager, L"TTT", GetListInfo()->font).cy;
        const int scale = m_pManager != nullptr ? m_pManager->GetDpiHelper()->GetScale() : 100;
        m_pEdit->SetTextPadding(2, ::MulDiv((rc.bottom - rc.top - textHeight) / 2, 100, scale > 0 ? scale : 100), 2, 0);
        m_pEdit->SetText(text);
        // The edit takes the focus, so its later killfocus notification is what commits the text.
        m_pEdit->SetFocus();
        return;
    }
    if (column >= 0 && IsColumnComboable(column) && GetCellCombo() != nullptr) {
        // Emptied on every open, so items from the previous cell never carry over. Without a
        // callback the combo opens with no items.
        m_pCombo->RemoveAll();
        m_nRow = row;
        m_nColumn = column;
        WatchEditRow(GetItemAt(row));
        m_pCombo->SetText(text);
        if (m_pComboCallback != nullptr)
            m_pComboCallback->FillCombo(m_pCombo, row, column);
        PlaceOverCell(m_pCombo, rc);
        return;
    }
    HideCellEditors();
}

void CListExUI::WatchEditRow(CControlUI* row)
{
    // Returning early for the same row keeps the destroy handler from being added twice.
    if (row == m_pEditRow)
        return;
    if (m_pEditRow != nullptr)
        m_pEditRow->DestroyHandlers.Remove(MakeDelegate(this, &CListExUI::OnEditRowDestroyed));
    m_pEditRow = row;
    if (m_pEditRow != nullptr)
        m_pEditRow->DestroyHandlers.Add(MakeDelegate(this, &CListExUI::OnEditRowDestroyed));
}

bool CListExUI::OnEditRowDestroyed(void* row)
{
    // Only the watched row clears the pointer; a stale call for another row changes nothing.
    if (row == m_pEditRow)
        m_pEditRow = nullptr;
    return true;
}

void CListExUI::CommitToCell(CControlUI* editor)
{
    // Rows may have come, gone or moved while the editor was open: the text goes to the row it
    // was opened on, wherever that row is now, and nowhere once it is gone.
    const int row = m_pEditRow != nullptr ? GetList()->GetItemIndex(m_pEditRow) : -1;
    if (row < 0)
        return;
    // m_nRow follows the row's current index, not the index it was opened at.
    m_nRow = row;
    if (CListTextExtElementUI* ext = AsExtRow(GetItemAt(row)))
        ext->SetText(m_nColumn, editor->GetText().GetData());
}

// --- rows changed under an open editor ---

bool CListExUI::IsCellEditOpen() const
{
    // An edit counts as open only while a column is set and one of the editors is visible.
    return m_nColumn >= 0 &&
           ((m_pEdit != nullptr && m_pEdit->IsVisible()) || (m_pCombo != nullptr && m_pCombo->IsVisible()));
}

bool CListExUI::IsInHeader(CControlUI* control) const
{
    return GetHeader() != nullptr && GetHeader()->GetItemIndex(control) >= 0;
}

int CListExUI::EditedIndex(bool header) const
{
    if (header)
        return m_nColumn;
    // The row is found again by pointer, so a row that moved is followed and a freed row gives -1.
    return m_pEditRow != nullptr ? GetList()->GetItemIndex(m_pEditRow) : -1;
}

void CListExUI::EndCellEdit()
{
    // The commit follows the same rule as on the focus leaving the edit: only for a list that
    // asked for it. Otherwise the text stays in the edit for the application to read.
    const bool commit = m_bRegistered && m_pEdit != nullptr && m_pEdit->IsVisible();
    // Captured before HideCellEditors, which clears the column and the watched row; the text is
    // written only after the editors are hidden.
    const CUIString typed = commit ? m_pEdit->GetText() : CUIString();
    const int index = commit ? EditedIndex(false) : -1;
    const int column = m_nColumn;
    HideCellEditors();
    if (CListTextExtElementUI* ext = index >= 0 ? AsExtRow(GetItemAt(index)) : nullptr)
        ext->SetText(column, typed.GetData());
}

bool CListExUI::AddAt(CControlUI* control, int index)
{
    // An insertion at or before the edited row, or a header item at or before its column, moves
    // the cell from under the editor.
    if (control != nullptr && IsCellEditOpen()) {
        const int row = EditedIndex(false);
        // Header items are told apart only by their class name containing "HeaderItemUI".
        const bool headerItem = wcsstr(control->GetClass(), L"HeaderItemUI") != nullptr;
        // A header item's index is a column: it is compared with the edited column alone.
        if (row < 0 || (headerItem ? index <= m_nColumn : index <= row))
            EndCellEdit();
    }
    return CListUI::AddAt(control, index);
}

bool CListExUI::Remove(CControlUI* control)
{
    // RemoveAt comes here too.
    if (control != nullptr && IsCellEditOpen()) {
        const bool header = IsInHeader(control);
        const int index = GetItemIndex(control);
        const int edited = EditedIndex(header);
        // Editing row 5: removing row 2 ends the edit, removing row 7 does not. A negative edited
        // index also ends it.
        if (edited < 0 || (index >= 0 && index <= edited))
            EndCellEdit();
    }
    return CListUI::Remove(control);
}

void CListExUI::RemoveAll()
{
    if (IsCellEditOpen())
        EndCellEdit();
    CListUI::RemoveAll();
}

bool CListExUI::SetItemIndex(CControlUI* control, int newIndex)
{
    if (control != nullptr && IsCellEditOpen()) {
        const bool header = IsInHeader(control);
        const int oldIndex = GetItemIndex(control);
        const int count = header ? GetHeader()->GetCount() : GetCount();
        const int edited = EditedIndex(header);
        // A refused move (a bad index) changes nothing.
        const bool valid = oldIndex >= 0 && newIndex >= 0 && newIndex < count && newIndex != oldIndex;
        // With edited index 4: moving 2 to 4 shifts it (row 4 becomes 3), moving 6 to 4 shifts it,
        // and moving 1 to 3 does not.
        const bool shifts = oldIndex == edited || (oldIndex < edited && newIndex >= edited) ||
                            (oldIndex > edited && newIndex <= edited);
        if (valid && (edited < 0 || shifts))
            EndCellEdit();
    }
    return CListUI::SetItemIndex(control, newIndex);
}

bool CListExUI::SortItems(ListCompareFn compare, UINT_PTR context)
{
    // A null compare leaves the edit open.
    if (compare != nullptr && IsCellEditOpen())
        EndCellEdit();
    return CListUI::SortItems(compare, context);
}

void CListExUI::OnRowsMoved(bool scrolled)
{
    // After a layout, the open editor is moved over its cell's new place. It is hidden instead
    // when the row is gone, the cell is empty, or the cell lies outside the list's shown area.
    if (!IsCellEditOpen())
        return;
    if (scrolled) {
        HideCellEditors();
        return;
    }
    const int index = EditedIndex(false);
    CListTextExtElementUI* row = index >= 0 ? AsExtRow(GetItemAt(index)) : nullptr;
    if (row == nullptr) {
        HideCellEditors();
        return;
    }
    const RECT cell = row->GetColumnRect(m_nColumn);
    RECT onWindow = cell;
    ::OffsetRect(&onWindow, m_rcItem.left, m_rcItem.top);
    const RECT shown = list_support::ShownArea(*GetList(), true);
    RECT meet = {};
    // A cell the new size leaves out of sight takes its editor with it.
    if (::IsRectEmpty(&cell) || !::IntersectRect(&meet, &onWindow, &shown)) {
        HideCellEditors();
        return;
    }
    // The visible edit is chosen first, and otherwise the combo.
    CControlUI* editor = m_pEdit != nullptr && m_pEdit->IsVisible() ? static_cast<CControlUI*>(m_pEdit)
                                                                    : static_cast<CControlUI*>(m_pCombo);
    // Re-placed only when its position differs, so repeated layouts leave it alone.
    if (editor != nullptr && !::EqualRect(&editor->GetPos(), &onWindow))
        PlaceOverCell(editor, cell);
}

// --- notifications ---

void CListExUI::SetManager(CPaintManagerUI* manager, CControlUI* parent, bool init)
{
    // The manager left behind drops this list from its listeners; a registered list listens
    // to its new one instead.
    const bool listening = m_bRegistered && manager != m_pManager;
    CListUI::SetManager(manager, parent, init);
    if (!listening)
        return;
    // Cleared so that RegisterNotify does not return early, and registers with the new manager.
    m_bRegistered = false;
    m_pNotifyManager = nullptr;
    RegisterNotify();
}

void CListExUI::RegisterNotify()
{
    if (m_bRegistered || m_pManager == nullptr)
        return;
    // m_bRegistered becomes true only if the manager accepts the listener, and only then is that
    // manager remembered.
    m_bRegistered = m_pManager->AddNotifyListener(this);
    if (m_bRegistered)
        m_pNotifyManager = m_pManager;
}

void CListExUI::Notify(UINotifyMessage& msg)
{
    if (msg.type == L"listheaditemchecked") {
        // Only a header item of this list counts, so other lists' header checks are ignored. A
        // nonzero lParam ticks every extended row, and zero clears them all.
        if (AsHeaderItem(msg.sender) == nullptr || GetHeader() == nullptr ||
            GetHeader()->GetItemIndex(msg.sender) < 0)
            return;
        for (int i = 0; i < GetCount(); ++i) {
            if (CListTextExtElementUI* ext = AsExtRow(GetItemAt(i)))
                ext->SetCheck(msg.lParam != 0);
        }
        return;
    }
    if (msg.type == L"listitemchecked") {
        // wParam packs the row in LOWORD and the column in HIWORD; rows of this element type send
        // column 0.
        if (msg.sender != nullptr && GetItemIndex(msg.sender) >= 0)
            OnListItemChecked(LOWORD(msg.wParam), HIWORD(msg.wParam), msg.lParam != 0);
        return;
    }
    if (msg.sender != nullptr && msg.sender == m_pEdit) {
        if (msg.type == L"killfocus") {
            // A killfocus caused by HideCellEditors commits nothing, because m_nRow is already -1
            // by then.
            if (m_nRow >= 0 && m_nColumn >= 0)
                CommitToCell(m_pEdit);
            m_nRow = -1;
            WatchEditRow(nullptr);
            m_nColumn = -1;
            HideEditor(m_pEdit);
        }
        return;
    }
    if (msg.sender != nullptr && msg.sender == m_pCombo) {
        // The combo tells of a choice by "itemselect".
        if (msg.type == L"itemselect" && static_cast<int>(msg.wParam) >= 0) {
            CommitToCell(m_pCombo);
            HideEditor(m_pCombo);
        }
        return;
    }
    // A scroll notification closes an open editor without committing, as DoEvent does for presses.
    if (msg.type == L"scroll" && (m_pEdit != nullptr || m_pCombo != nullptr) && m_nRow >= 0 && m_nColumn >= 0)
        HideCellEditors();
}

void CListExUI::OnListItemChecked(int /*row*/, int column, bool checked)
{
    CListContainerHeaderItemUI* item = AsHeaderItem(HeaderItemAt(column));
    if (item == nullptr)
        return;
    // The header box is set only when the change is a check and every extended row is checked. An
    // uncheck clears it without looking at the rows, and non-extended rows are skipped.
    bool all = checked;
    for (int i = 0; all && i < GetCount(); ++i) {
        if (CListTextExtElementUI* ext = AsExtRow(GetItemAt(i)))
            all = ext->GetCheck();
    }
    item->SetCheck(all);
}

} // namespace ZvUI
