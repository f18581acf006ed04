object Preferences: TForm
  Left = 240
  Top = 160
  Width = 448
  Height = 287
  Caption = 'Preferences'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  PixelsPerInch = 96
  object Aligner: TAligningPanel
    Left = 0
    Top = 0
    Width = 440
    Height = 260
    Align = alClient
    BevelOuter = bvNone
    AligningActive = True
    MinWidth = 300
    MinHeight = 180
    object Startup: TGroupBox
      Left = 12
      Top = 10
      Width = 200
      Height = 97
      Caption = '&Startup'
      TabOrder = 0
      object LastFile: TRadioButton
        Left = 10
        Top = 20
        Width = 180
        Height = 17
        Caption = 'Open the &last file'
        Checked = True
      end
      object NewFile: TRadioButton
        Left = 10
        Top = 44
        Width = 180
        Height = 17
        Caption = 'Open a &new file'
      end
      object Nothing: TRadioButton
        Left = 10
        Top = 68
        Width = 180
        Height = 17
        Caption = 'Show n&othing'
      end
    end
    object Units: TRadioGroup
      Left = 228
      Top = 10
      Width = 200
      Height = 97
      Caption = '&Units'
      Columns = 2
      Items.Strings = (
        'Millimetres'
        'Centimetres'
        'Inches'
        'Points')
      ItemIndex = 1
      TabOrder = 1
    end
    object WrapLines: TCheckBox
      Left = 12
      Top = 120
      Width = 200
      Height = 17
      Caption = '&Wrap long lines'
      State = cbChecked
      TabOrder = 2
    end
    object HiddenFiles: TCheckBox
      Left = 12
      Top = 144
      Width = 200
      Height = 17
      AllowGrayed = True
      Caption = 'Show &hidden files'
      State = cbGrayed
      TabOrder = 3
    end
    object ConfirmExit: TCheckBox
      Left = 12
      Top = 168
      Width = 200
      Height = 17
      Alignment = taLeftJustify
      Caption = '&Confirm on exit'
      TabOrder = 4
    end
    object OkButton: TButton
      Left = 353
      Top = 222
      Width = 75
      Height = 25
      Caption = 'OK'
      TabOrder = 5
    end
  end
end
