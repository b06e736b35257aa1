export type ChannelType = 'text' | 'announcement' | 'forum' | 'voice' | 'video' | 'stage';

export interface ServerSummary {
  id: string;
  name: string;
  icon: string | null;
  owner_id: string;
}

export interface ServerRecord extends ServerSummary {
  banner: string | null;
  [field: string]: unknown;
}

export interface Channel {
  id: string;
  server_id?: string;
  name: string;
  type: ChannelType;
  category_id: string | null;
  position: number;
  topic?: string | null;
  slowmode_delay?: number;
  user_limit?: number | null;
  is_nsfw?: boolean;
  hidden?: boolean;
  archived?: boolean;
  voice_password_hash?: string | null;
  is_auto_create?: boolean;
  auto_create_name?: string | null;
  is_temporary?: boolean;
}

export interface Category {
  id: string;
  name: string;
  position: number;
}

export interface Role {
  id: string;
  name: string;
  permissions: number | string;
  position: number;
  is_everyone: boolean;
  /** 24-bit RGB */
  color?: number | null;
  hoisted?: boolean;
  mentionable?: boolean;
}

export interface ServerDetail {
  server: ServerRecord;
  channels: Channel[];
  roles: Role[];
  my_role_ids: string[];
  boost_level: number;
  boost_count: number;
  member_count: number;
}

export interface Member {
  user_id: string;
  username: string;
  avatar: string | null;
  role_ids: string[];
}

export interface TemplateData {
  categories: { id: string; name: string; position: number }[];
  channels: { id: string; name: string; type: ChannelType; position: number; category_id: string | null }[];
  roles: unknown[];
}

export interface ServerTemplate {
  id: string;
  name: string;
  description: string | null;
  template_data: TemplateData;
  usage_count?: number;
  created_at?: string;
}

export const TEXT_LIKE: readonly ChannelType[] = ['text', 'announcement', 'forum'];
export const isTextLike = (type: ChannelType) => TEXT_LIKE.includes(type);
export const isVoiceLike = (type: ChannelType) => !TEXT_LIKE.includes(type);
