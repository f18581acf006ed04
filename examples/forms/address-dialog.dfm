object AddressDialog: TAddressDialog
  Left = 240
  Top = 160
  Width = 448
  Height = 287
  Caption = 'Address'
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  OnCreate = FormCreate
  PixelsPerInch = 96
  object Aligner: TAligningPanel
    Left = 0
    Top = 0
    Width = 440
    Height = 260
    Align = alClient
    BevelOuter = bvNone
    SizePanelsBevels = True
    GlueLabels = True
    AligningActive = True
    MinWidth = 300
    MinHeight = 180
    object NameLabel: TLabel
      Left = 12
      Top = 10
      Width = 28
      Height = 13
      Caption = '&Name'
      FocusControl = NameEdit
    end
    object StreetLabel: TLabel
      Left = 12
      Top = 62
      Width = 30
      Height = 13
      Caption = '&Street'
      FocusControl = StreetEdit
    end
    object TownLabel: TLabel
      Left = 12
      Top = 114
      Width = 28
      Height = 13
      Caption = '&Town'
      FocusControl = TownEdit
    end
    object PostcodeLabel: TLabel
      Left = 300
      Top = 114
      Width = 48
      Height = 13
      Caption = '&Postcode'
      FocusControl = PostcodeEdit
    end
    object Frame: TBevel
      Left = 6
      Top = 172
      Width = 428
      Height = 2
      Shape = bsTopLine
    end
    object NameEdit: TEdit
      Left = 12
      Top = 26
      Width = 416
      Height = 21
      TabOrder = 0
    end
    object StreetEdit: TEdit
      Left = 12
      Top = 78
      Width = 416
      Height = 21
      TabOrder = 1
    end
    object TownEdit: TEdit
      Left = 12
      Top = 130
      Width = 276
      Height = 21
      TabOrder = 2
    end
    object PostcodeEdit: TEdit
      Left = 300
      Top = 130
      Width = 128
      Height = 21
      TabOrder = 3
    end
    object OkButton: TButton
      Left = 252
      Top = 220
      Width = 83
      Height = 25
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 4
      OnClick = OkButtonClick
    end
    object CancelButton: TButton
      Left = 345
      Top = 220
      Width = 83
      Height = 25
      Caption = 'Cancel'
      Cancel = True
      ModalResult = 2
      TabOrder = 5
      OnClick = CancelButtonClick
    end
  end
end
