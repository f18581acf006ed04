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
      Caption = 'Name'
      FocusControl = NamePanel
    end
    object StreetLabel: TLabel
      Left = 12
      Top = 62
      Width = 30
      Height = 13
      Caption = 'Street'
      FocusControl = StreetPanel
    end
    object TownLabel: TLabel
      Left = 12
      Top = 114
      Width = 28
      Height = 13
      Caption = 'Town'
      FocusControl = TownPanel
    end
    object PostcodeLabel: TLabel
      Left = 300
      Top = 114
      Width = 48
      Height = 13
      Caption = 'Postcode'
      FocusControl = PostcodePanel
    end
    object Frame: TBevel
      Left = 6
      Top = 172
      Width = 428
      Height = 2
      Shape = bsTopLine
    end
    object NamePanel: TPanel
      Left = 12
      Top = 26
      Width = 416
      Height = 24
      BevelOuter = bvLowered
    end
    object StreetPanel: TPanel
      Left = 12
      Top = 78
      Width = 416
      Height = 24
      BevelOuter = bvLowered
    end
    object TownPanel: TPanel
      Left = 12
      Top = 130
      Width = 276
      Height = 24
      BevelOuter = bvLowered
    end
    object PostcodePanel: TPanel
      Left = 300
      Top = 130
      Width = 128
      Height = 24
      BevelOuter = bvLowered
    end
    object OkButton: TButton
      Left = 252
      Top = 220
      Width = 83
      Height = 25
      Caption = 'OK'
      OnClick = OkButtonClick
    end
    object CancelButton: TButton
      Left = 345
      Top = 220
      Width = 83
      Height = 25
      Caption = 'Cancel'
      OnClick = CancelButtonClick
    end
  end
end
