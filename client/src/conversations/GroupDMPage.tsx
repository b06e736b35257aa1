import { useParams, useSearchParams } from 'react-router';
import { GroupConversation } from './groups/GroupConversation';

/** A new group or a new highlight starts the page afresh: its list, marker and first scroll. */
export default function GroupDMPage() {
  const { groupId = '' } = useParams();
  const [params] = useSearchParams();
  const highlight = params.get('highlight');
  return <GroupConversation key={`${groupId}:${highlight ?? ''}`} groupId={groupId} highlight={highlight} />;
}
