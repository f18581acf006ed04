object NestedDialog: TForm
  Left = 200
  Top = 150
  Width = 408
  Height = 147
  Caption = 'Nested'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object NameLabel: TLabel
    Left = 12
    Top = 14
    Width = 28
    Height = 13
    Caption = '&Name'
    FocusControl = NameEdit
  end
  object NameEdit: TEdit
    Left = 60
    Top = 10
    Width = 320
    Height = 21
    TabOrder = 0
  end
  object MoreButton: TButton
    Left = 12
    Top = 80
    Width = 75
    Height = 25
    Caption = '&More'
    TabOrder = 1
    OnClick = ShowNested
  end
  object FailButton: TButton
    Left = 96
    Top = 80
    Width = 75
    Height = 25
    Caption = '&Fail'
    Hint = 'The settings cannot be saved'
    TabOrder = 2
    OnClick = RaiseError
  end
  object OkButton: TButton
    Left = 224
    Top = 80
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 3
  end
  object CancelButton: TButton
    Left = 308
    Top = 80
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 4
  end
end
