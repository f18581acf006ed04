object NameDialog: TForm
  Left = 200
  Top = 150
  Width = 328
  Height = 147
  Caption = 'Your name'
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
    Width = 240
    Height = 21
    TabOrder = 0
  end
  object OkButton: TButton
    Left = 144
    Top = 80
    Width = 75
    Height = 25
    Caption = 'OK'
    Default = True
    ModalResult = 1
    TabOrder = 1
  end
  object CancelButton: TButton
    Left = 228
    Top = 80
    Width = 75
    Height = 25
    Cancel = True
    Caption = 'Cancel'
    ModalResult = 2
    TabOrder = 2
  end
end
